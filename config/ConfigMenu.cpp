// The terminal's main menu in the working copy: m_mainmenu in display order and the
// point names in ChoiceNames.
#include "ConfigProject.h"
#include "MenuPoints.h"

#include "sqlite/SQLiteStatement.h"

#include <cwchar>

using namespace SQLite3;
using config::MenuLine;

namespace {

// The order of the points in the list of available points.
const int kAvailableOrder[] = {1, 2, 3, 4, 5, 7, 8, 6, 9, 10};

bool ReadChoiceName(CSQLiteConnection& work, int pointId, std::wstring& name)
{
    CSQLiteTable table;
    CSQLiteStatement(work, L"SELECT point_name FROM ChoiceNames WHERE point_id = " + std::to_wstring(pointId))
        .StepAll(table);
    if (table.rows.empty())
        return false;
    name = table.rows[0][0];
    return true;
}

bool IsInMenu(CSQLiteConnection& work, int pointId)
{
    CSQLiteTable table;
    CSQLiteStatement(work, L"SELECT name FROM m_mainmenu WHERE id = " + std::to_wstring(pointId)).StepAll(table);
    return !table.rows.empty();
}

// The point's name in ChoiceNames. A project that lacks the row keeps its line visible
// under the fallback name, so that saving the menu does not lose it.
MenuLine PointLine(CSQLiteConnection& work, int pointId, const std::wstring& fallbackName)
{
    MenuLine line{fallbackName, pointId};
    ReadChoiceName(work, pointId, line.text);
    return line;
}

}  // namespace

bool CConfigProject::ReadMenuLines(std::vector<MenuLine>& available, std::vector<MenuLine>& menu, bool clearFirst)
{
    std::vector<MenuLine> availableLines{{config::kSeparatorText, config::kSeparatorPoint}};
    std::vector<MenuLine> menuLines;
    try {
        if (clearFirst)
            m_work.Exec(L"DELETE FROM m_mainmenu");
        for (int pointId : kAvailableOrder) {
            if (!IsInMenu(m_work, pointId))
                availableLines.push_back(PointLine(m_work, pointId, config::DefaultPointName(pointId)));
        }
        CSQLiteTable rows;
        CSQLiteStatement(m_work, L"SELECT id, name FROM m_mainmenu").StepAll(rows);
        for (const std::vector<std::wstring>& row : rows.rows) {
            const int pointId = static_cast<int>(std::wcstol(row[0].c_str(), nullptr, 10));
            menuLines.push_back(pointId == config::kSeparatorPoint ? MenuLine{config::kSeparatorText, pointId}
                                                                   : PointLine(m_work, pointId, row[1]));
        }
    } catch (const CSQLiteException& error) {
        error.Report(L"");
        return false;
    }
    available = availableLines;
    menu = menuLines;
    return true;
}

bool CConfigProject::SaveMenu(const std::vector<MenuLine>& menu)
{
    return EditInTransaction([&] {
        m_work.Exec(L"DELETE FROM m_mainmenu");
        CSQLiteStatement insert(m_work, L"INSERT INTO m_mainmenu(id, name, target) VALUES(?1, ?2, ?3)");
        for (const MenuLine& line : menu) {
            insert.BindInt(1, line.pointId);
            insert.BindText(2, line.text);
            insert.BindText(3, line.pointId == config::kSettingsPoint ? config::kSettingsTarget : L"");
            insert.StepAll();
        }
        return true;
    });
}

bool CConfigProject::GetChoiceName(int pointId, std::wstring& name)
{
    try {
        return ReadChoiceName(m_work, pointId, name);
    } catch (const CSQLiteException& error) {
        error.Report(L"");
        return false;
    }
}

// One transaction, the menu's lines with the names: a program ended half-way leaves the
// working copy with all the earlier names or all the new ones.
bool CConfigProject::SetChoiceNames(const std::vector<std::pair<int, std::wstring>>& names)
{
    return EditInTransaction([&] {
        for (const auto& [pointId, name] : names) {
            std::wstring current;
            CSQLiteStatement store(m_work, ReadChoiceName(m_work, pointId, current)
                                               ? L"UPDATE ChoiceNames SET point_name = ?2 WHERE point_id = ?1"
                                               : L"INSERT INTO ChoiceNames(point_id, point_name) VALUES(?1, ?2)");
            store.BindText(1, std::to_wstring(pointId));
            store.BindText(2, name);
            store.StepAll();
            CSQLiteStatement line(m_work, L"UPDATE m_mainmenu SET name = ?2 WHERE id = ?1");
            line.BindInt(1, pointId);
            line.BindText(2, name);
            line.StepAll();
        }
        return true;
    });
}
