#include "ConfigProject.h"

#include "config/NodeTablePath.h"
#include "sqlite/SQLiteFunctions.h"
#include "sqlite/SQLiteStatement.h"

#include <cwchar>

using namespace SQLite3;

namespace {

const wchar_t kGlobal[] = L"NULL";
const wchar_t kOperationNode[] = L"__OPERATION";
const wchar_t kOperationList[] = L"listparams_operation";

// Columns of the template's tables, by position.
constexpr size_t kNodeName = 0;
constexpr size_t kNodeChildren = 1;
constexpr size_t kNodeParameters = 2;
constexpr size_t kNodeColumns = 4;
constexpr size_t kParamDefault = 3;
constexpr size_t kParamId = 5;
constexpr size_t kParamColumns = 6;

bool FileExists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The whole of a template table, with at least the columns the caller reads by position.
CSQLiteTable ReadTemplateTable(CSQLiteConnection& connection, const std::wstring& table, size_t columns)
{
    CSQLiteTable content;
    CSQLiteStatement(connection, L"SELECT * FROM " + QuoteIdentifier(table)).StepAll(content);
    if (content.columnCount < static_cast<int>(columns)) {
        throw CSQLiteException(-1, L"Error! Table " + table + L" has fewer than " + std::to_wstring(columns) +
                                       L" columns!",
                               L"SELECT * FROM " + table);
    }
    return content;
}

// Menu points of a new project: ChoiceNames in this order, then the menu itself.
struct ChoiceName {
    int pointId;
    const wchar_t* name;
};
const ChoiceName kDefaultChoiceNames[] = {
    {1, L"Операции"}, {2, L"Исполнители"}, {3, L"Адреса"},    {4, L"Документы"},    {5, L"Товары"},
    {7, L"Информация"}, {6, L"Журнал"},    {8, L"Настройки"}, {9, L"Удаление шк"}, {10, L"Отчет факт/план"},
};
const int kDefaultMenu[] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
constexpr int kSettingsPoint = 8;

}  // namespace

CConfigProject::CConfigProject(const std::wstring& libraryName)
    : m_template(libraryName), m_project(libraryName), m_work(libraryName)
{
}

CConfigProject::~CConfigProject()
{
    try {
        Close();
    } catch (const CSQLiteException&) {
        // The connections release their files with the process.
    }
}

bool CConfigProject::IsLibraryLoaded() const
{
    return m_template.IsLoaded() && m_work.IsLoaded();
}

bool CConfigProject::OpenTemplate(const std::wstring& path)
{
    if (!FileExists(path))
        return false;
    if (m_template.IsOpen())
        m_template.CloseConnection();
    m_templatePath = path;
    m_template.OpenConnection(path);
    m_template.SetSynchronous(0);
    return true;
}

bool CConfigProject::OpenProject(const std::wstring& path)
{
    if (!FileExists(path))
        return false;
    Close();
    try {
        m_projectPath = path;
        m_workingCopyPath = MakeTempFileName();
        m_project.OpenConnection(path);
        m_project.SetSynchronous(0);
        m_work.OpenConnection(m_workingCopyPath);
        m_work.SetSynchronous(0);
        if (CopyDatabase(m_project, m_work)) {
            m_modified = false;
            return true;
        }
    } catch (const CSQLiteException&) {
        Close();
        throw;
    }
    Close();
    return false;
}

bool CConfigProject::CreateProject(const std::wstring& path)
{
    Close();
    m_projectPath = path;
    if (FileExists(path) && (!::DeleteFileW(path.c_str()) || FileExists(path))) {
        m_projectPath.clear();
        return false;
    }
    try {
        m_workingCopyPath = MakeTempFileName();
        m_work.OpenConnection(m_workingCopyPath);
        m_work.SetSynchronous(0);
        CreateProjectTables();
        m_project.OpenConnection(path);
        m_project.SetSynchronous(0);
        if (CopyDatabase(m_work, m_project)) {
            m_modified = false;
            return true;
        }
    } catch (const CSQLiteException&) {
        Close();
        throw;
    }
    Close();
    return false;
}

void CConfigProject::CreateProjectTables()
{
    m_work.Exec(L"CREATE TABLE ParamsValue(OperTypeID INTEGER, place_id VARCHAR, param_id VARCHAR, value VARCHAR)");
    m_work.Exec(L"CREATE TABLE SortOrderOperTypes(n INTEGER, OperType VARCHAR)");
    CNodeTablePath path;
    InsertPageDefaults(L"nodes_root", path);

    m_work.Exec(L"CREATE TABLE ChoiceNames(point_id VARCHAR, point_name VARCHAR)");
    {
        CSQLiteStatement insert(m_work, L"INSERT INTO ChoiceNames(point_id, point_name) VALUES(?1, ?2)");
        for (const ChoiceName& choice : kDefaultChoiceNames) {
            insert.BindText(1, std::to_wstring(choice.pointId));
            insert.BindText(2, choice.name);
            insert.StepAll();
        }
    }

    m_work.Exec(L"CREATE TABLE IF NOT EXISTS m_mainmenu(id INTEGER,name VARCHAR(50),target VARCHAR(20))");
    CSQLiteStatement insert(m_work, L"INSERT INTO m_mainmenu(id, name, target) VALUES(?1, ?2, ?3)");
    for (int pointId : kDefaultMenu) {
        CSQLiteTable name;
        CSQLiteStatement(m_work, L"SELECT point_name FROM ChoiceNames WHERE point_id = " + std::to_wstring(pointId))
            .StepAll(name);
        insert.BindInt(1, pointId);
        insert.BindText(2, name.rows.empty() ? std::wstring() : name.rows[0][0]);
        insert.BindText(3, pointId == kSettingsPoint ? L"m_configmenu" : L"");
        insert.StepAll();
    }
}

// The global defaults of one node table and of every node table below it. Operation
// types get their pages' defaults when they are created.
void CConfigProject::InsertPageDefaults(const std::wstring& nodeTable, CNodeTablePath& path)
{
    const CNodeTablePath::CStep step(path, nodeTable);
    const CSQLiteTable nodes = ReadTemplateTable(m_template, nodeTable, kNodeColumns);
    for (const std::vector<std::wstring>& node : nodes.rows) {
        if (!node[kNodeParameters].empty() && node[kNodeName] != kOperationNode)
            InsertDefaultParams(node[kNodeParameters], kGlobal);
    }
    for (const std::vector<std::wstring>& node : nodes.rows) {
        if (node[kNodeName] != kOperationNode && !node[kNodeChildren].empty())
            InsertPageDefaults(node[kNodeChildren], path);
    }
}

bool CConfigProject::Save()
{
    if (!CopyDatabase(m_work, m_project))
        return false;
    m_modified = false;
    return true;
}

bool CConfigProject::SaveAs(const std::wstring& path)
{
    const std::wstring previous = m_projectPath;
    try {
        OpenProjectFile(path);
        if (Save())
            return true;
    } catch (const CSQLiteException&) {
        ReturnToProjectFile(previous);
        throw;
    }
    ReturnToProjectFile(previous);
    return false;
}

void CConfigProject::OpenProjectFile(const std::wstring& path)
{
    if (m_project.IsOpen())
        m_project.CloseConnection();
    m_projectPath = path;
    m_project.OpenConnection(path);
    m_project.SetSynchronous(0);
}

void CConfigProject::ReturnToProjectFile(const std::wstring& path)
{
    try {
        OpenProjectFile(path);
    } catch (const CSQLiteException&) {
        // The failure that brought us here is the one reported.
    }
}

void CConfigProject::Close()
{
    if (m_project.IsOpen())
        m_project.CloseConnection();
    if (m_work.IsOpen())
        m_work.CloseConnection();
    if (!m_workingCopyPath.empty()) {
        ::DeleteFileW(m_workingCopyPath.c_str());
        m_workingCopyPath.clear();
    }
    m_projectPath.clear();
}

bool CConfigProject::IsJournalUploadIdEnabled()
{
    CSQLiteTable table;
    CSQLiteStatement(m_work, L"SELECT value FROM ParamsValue WHERE place_id = 'listparams_options' AND "
                             L"param_id = 'p_upload_journal_id'")
        .StepAll(table);
    return !table.rows.empty() && std::wcstol(table.rows[0][0].c_str(), nullptr, 10) != 0;
}

bool CConfigProject::FillOperationTypeCombo(HWND combo, const std::wstring& selectedName)
{
    CSQLiteTable table;
    CSQLiteStatement(m_work, L"SELECT value FROM ParamsValue WHERE place_id = 'listparams_operation' AND "
                             L"param_id = 'oper_type'")
        .StepAll(table);
    LRESULT selected = 0;
    bool found = false;
    for (const std::vector<std::wstring>& row : table.rows) {
        const LRESULT index = ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row[0].c_str()));
        if (index >= 0 && row[0] == selectedName) {
            selected = index;
            found = true;
        }
    }
    ::SendMessageW(combo, CB_SETCURSEL, found ? selected : 0, 0);
    return true;
}

bool CConfigProject::GetOperationTypeName(const std::wstring& operTypeId, std::wstring& name)
{
    CSQLiteStatement query(m_work, L"SELECT value FROM ParamsValue WHERE OperTypeID = ?1 AND "
                                   L"place_id = 'listparams_operation' AND param_id = 'oper_type'");
    query.BindText(1, operTypeId);
    CSQLiteTable table;
    query.StepAll(table);
    if (table.rows.empty())
        return false;
    name = table.rows[0][0];
    return true;
}

bool CConfigProject::GetOperationTypeId(const std::wstring& name, std::wstring& operTypeId)
{
    CSQLiteStatement query(m_work, L"SELECT OperTypeID FROM ParamsValue WHERE place_id = 'listparams_operation' "
                                   L"AND param_id = 'oper_type' AND value = ?1");
    query.BindText(1, name);
    CSQLiteTable table;
    query.StepAll(table);
    if (table.rows.empty())
        return false;
    operTypeId = table.rows[0][0];
    return true;
}

void CConfigProject::InsertDefaultParams(const std::wstring& listTable, const std::wstring& operTypeId)
{
    const CSQLiteTable params = ReadTemplateTable(m_template, listTable, kParamColumns);
    CSQLiteStatement insert(m_work,
                            L"INSERT INTO ParamsValue(OperTypeID, place_id, param_id, value) VALUES(?1, ?2, ?3, ?4)");
    for (const std::vector<std::wstring>& param : params.rows) {
        insert.BindText(1, operTypeId);
        insert.BindText(2, listTable);
        insert.BindText(3, param[kParamId]);
        insert.BindText(4, param[kParamDefault]);
        insert.StepAll();
    }
}

bool CConfigProject::FillMissingParams(const std::wstring& listTable, const std::wstring& operTypeId)
{
    if (listTable.empty() || (listTable == kOperationList && operTypeId == kGlobal))
        return false;
    const CSQLiteTable params = ReadTemplateTable(m_template, listTable, kParamColumns);
    CSQLiteStatement find(m_work, L"SELECT 1 FROM ParamsValue WHERE OperTypeID = ?1 AND place_id = ?2 AND "
                                  L"param_id = ?3 LIMIT 1");
    CSQLiteStatement insert(m_work,
                            L"INSERT INTO ParamsValue(OperTypeID, place_id, param_id, value) VALUES(?1, ?2, ?3, ?4)");
    bool added = false;
    for (const std::vector<std::wstring>& param : params.rows) {
        find.BindText(1, operTypeId);
        find.BindText(2, listTable);
        find.BindText(3, param[kParamId]);
        CSQLiteTable existing;
        find.StepAll(existing);
        if (!existing.rows.empty())
            continue;
        insert.BindText(1, operTypeId);
        insert.BindText(2, listTable);
        insert.BindText(3, param[kParamId]);
        insert.BindText(4, param[kParamDefault]);
        insert.StepAll();
        added = true;
    }
    if (added)
        m_modified = true;
    return added;
}

bool CConfigProject::GetParamValue(const std::wstring& listTable, const std::wstring& paramId,
                                   const std::wstring& operTypeId, std::wstring& value)
{
    value.clear();
    CSQLiteStatement all(m_work, L"SELECT OperTypeID, value FROM ParamsValue WHERE param_id = ?1 AND place_id = ?2");
    all.BindText(1, paramId);
    all.BindText(2, listTable);
    CSQLiteTable rows;
    all.StepAll(rows);
    if (rows.rows.empty())
        return false;
    if (rows.rows[0][0] == kGlobal) {
        value = rows.rows[0][1];
        return true;
    }
    CSQLiteStatement own(m_work,
                         L"SELECT value FROM ParamsValue WHERE param_id = ?1 AND place_id = ?2 AND OperTypeID = ?3");
    own.BindText(1, paramId);
    own.BindText(2, listTable);
    own.BindText(3, operTypeId);
    CSQLiteTable mine;
    own.StepAll(mine);
    if (mine.rows.empty())
        return false;
    value = mine.rows[0][0];
    return true;
}
