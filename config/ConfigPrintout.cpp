// The configuration printout: every page of the template with the project's values as the
// configurator shows them, in code page 1251.
#include "ConfigProject.h"
#include "Notepad.h"
#include "TemplateTables.h"

#include "sqlite/SQLiteFunctions.h"
#include "sqlite/SQLiteStatement.h"
#include "util/AtomicFile.h"
#include "util/CodePage.h"

#include <cwchar>

using namespace SQLite3;
using namespace config;

namespace {

constexpr UINT kReportCodePage = 1251;

// (OperTypeID, name) of every operation type in display order.
CSQLiteTable ReadOperationTypes(CSQLiteConnection& work)
{
    CSQLiteTable types;
    CSQLiteStatement(work, L"SELECT pv.OperTypeID, pv.value FROM ParamsValue pv JOIN SortOrderOperTypes soo ON "
                           L"pv.OperTypeID = soo.OperType WHERE pv.param_id = 'oper_type' ORDER BY soo.n ")
        .StepAll(types);
    return types;
}

// A choice id is a whole decimal number; any other text names no choice.
bool ParseChoiceId(const std::wstring& value, int& id)
{
    if (value.empty())
        return false;
    wchar_t* end = nullptr;
    const long number = std::wcstol(value.c_str(), &end, 10);
    id = static_cast<int>(number);
    return *end == L'\0' && number == id;
}

bool FindChoiceName(CSQLiteConnection& templateConnection, const std::wstring& choiceTable,
                    const std::wstring& value, std::wstring& name)
{
    int id = 0;
    if (!ParseChoiceId(value, id))
        return false;
    CSQLiteStatement query(templateConnection, L"SELECT name FROM " + QuoteIdentifier(choiceTable) + L" WHERE id = ?1");
    query.BindInt(1, id);
    CSQLiteTable found;
    query.StepAll(found);
    if (found.rows.empty())
        return false;
    name = found.rows[0][0];
    return true;
}

// "name: value" for every parameter of the list table that has a value of a shown kind.
std::vector<std::wstring> ParameterLines(CConfigProject& project, const std::wstring& listTable,
                                         const std::wstring& operTypeId)
{
    CSQLiteTable params;
    CSQLiteStatement(project.TemplateConnection(),
                     L"SELECT name, param_id, type, source_data FROM " + QuoteIdentifier(listTable))
        .StepAll(params);
    std::vector<std::wstring> lines;
    for (const std::vector<std::wstring>& param : params.rows) {
        const std::wstring& name = param[0];
        const std::wstring& type = param[2];
        std::wstring value;
        if (!project.GetParamValue(listTable, param[1], operTypeId, value))
            continue;
        if (type == L"text" || type == L"multiline text" || type == L"integer" || type == L"path") {
            lines.push_back(name + L": " + value);
        } else if (type == L"combobox") {
            std::wstring choice;
            const bool found = FindChoiceName(project.TemplateConnection(), param[3], value, choice);
            lines.push_back(name + L": " + (found ? choice : L"???"));
        }
    }
    return lines;
}

}  // namespace

bool CConfigProject::PrintConfiguration(const std::wstring& path)
{
    m_report.clear();
    // With its own CR LF, the header is followed by an empty line.
    WriteReportLine(L"Распечатка конфигурации: " + m_projectPath + L"\r\n", 0);
    PrintNodeTable(L"nodes_root", kGlobal, kGlobal, 0);
    const bool written = WriteFileAtomically(path, m_report);
    m_report.clear();
    if (!written)
        return false;
    config::OpenInNotepad(path);
    return true;
}

void CConfigProject::PrintNodeTable(const std::wstring& nodeTable, const std::wstring& operTypeName,
                                    const std::wstring& operTypeId, int depth)
{
    const CNodeTablePath::CStep step(m_reportPath, nodeTable);
    for (const std::vector<std::wstring>& node : ReadTemplateTable(m_template, nodeTable, kNodeColumns).rows) {
        const std::wstring& children = node[kNodeChildren];
        if (node[kNodeName] == kOperationNode) {
            // Only the pages of an operation type are printed, not its own parameters.
            for (const std::vector<std::wstring>& type : ReadOperationTypes(m_work).rows) {
                WriteReportLine(L"Операция: " + type[1], depth);
                if (!children.empty())
                    PrintNodeTable(children, type[1], type[0], depth + 1);
            }
            continue;
        }
        WriteReportLine(node[kNodeName], depth);
        if (!node[kNodeParameters].empty()) {
            for (const std::wstring& line : ParameterLines(*this, node[kNodeParameters], operTypeId))
                WriteReportLine(line, depth);
        }
        if (!children.empty())
            PrintNodeTable(children, operTypeName, operTypeId, depth + 1);
    }
}

void CConfigProject::WriteReportLine(const std::wstring& text, int depth)
{
    m_report += util::ToCodePage(std::wstring(2 * static_cast<size_t>(depth), L' ') + text + L"\r\n", kReportCodePage);
}
