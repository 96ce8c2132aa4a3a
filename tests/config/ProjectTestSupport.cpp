/*
 * Gives project tests short SQL readers and a fixture that runs each test in a temporary program
 * folder. SetUp points the program's paths at that folder, copies the built template into it and
 * installs a file dialog handler. The handler records each request and answers from a queue, first
 * in, first out, so a test has to queue its answers before it calls the operation that asks for a
 * file. TearDown takes the handler out again.
 */
#include "ProjectTestSupport.h"

#include "settings/Paths.h"
#include "settings/Settings.h"
#include "config/ProjectCommands.h"
#include "sqlite/SQLiteStatement.h"

#include <algorithm>

namespace testsupport {

SQLite3::CSQLiteTable Query(SQLite3::CSQLiteConnection& connection, const std::wstring& sql)
{
    SQLite3::CSQLiteTable table;
    SQLite3::CSQLiteStatement(connection, sql).StepAll(table);
    return table;
}

std::wstring Single(SQLite3::CSQLiteConnection& connection, const std::wstring& sql)
{
    const SQLite3::CSQLiteTable table = Query(connection, sql);
    // The check keeps rows[0][0] from being read on an empty result, and the marker differs from
    // an empty cell.
    return table.rows.empty() ? L"<no row>" : table.rows[0][0];
}

std::wstring ProjectRows(SQLite3::CSQLiteConnection& connection)
{
    // Row ends are not marked: rows (1, 2) and (3, 4) give "1|2|3|4|".
    std::wstring text;
    for (const wchar_t* sql : {L"SELECT * FROM ParamsValue ORDER BY rowid", L"SELECT * FROM SortOrderOperTypes ORDER BY rowid"})
        for (const auto& row : Query(connection, sql).rows)
            for (const auto& cell : row)
                text += cell + L"|";
    return text;
}

const std::vector<TemplateDamage>& TemplateDamages()
{
    static const std::vector<TemplateDamage> damages = {
        {L"UPDATE nodes_operation SET table_listparams = 'listparams_gone' WHERE name = 'Поиск товара'",
         L"no such table: listparams_gone"},
        {L"UPDATE nodes_op_prompts SET table_nodes = 'nodes_operation' WHERE name = 'Адрес'",
         L"Шаблон конфигурации поврежден: таблица страниц \"nodes_operation\" входит сама в себя."},
    };
    return damages;
}

void WithDamagedTemplate(SQLite3::CSQLiteConnection& templateConnection, const TemplateDamage& damage,
                         const std::function<void()>& action)
{
    // The change stays uncommitted, so it is visible only through this connection. The action must
    // not begin or end a transaction on it, or the rollback would no longer match.
    templateConnection.Exec(L"BEGIN");
    templateConnection.Exec(damage.change);
    action();
    templateConnection.Exec(L"ROLLBACK");
}

std::vector<std::wstring> TableNames(const std::wstring& databasePath)
{
    SQLite3::CSQLiteConnection connection(L"sqlite_dll.dll");
    connection.OpenConnection(databasePath);
    std::vector<std::wstring> names;
    for (const auto& row : Query(connection, L"SELECT name FROM sqlite_master WHERE type = 'table'").rows)
        names.push_back(row[0]);
    // SQLite promises no order without ORDER BY; sorting lets callers compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

void ProgramFolderTest::SetUp()
{
    SetProgramPaths(m_folder.File(L"dravlink.exe"));
    Paths().projectPath.clear();
    const std::wstring built = BuildTreePath(DIST_DIR) + L"\\KorvanetFMT.db";
    ASSERT_TRUE(::CopyFileW(built.c_str(), m_folder.File(L"KorvanetFMT.db").c_str(), FALSE))
        << "no template at " << std::string(built.begin(), built.end());
    config::SetFileDialogHandler([this](const config::FileDialogRequest& request) {
        m_dialogRequests.push_back(request);
        // With an empty queue the default-constructed result is returned; the request is recorded
        // all the same.
        config::FileDialogResult result;
        if (!m_dialogResults.empty()) {
            result = m_dialogResults.front();
            m_dialogResults.pop_front();
        }
        return result;
    });
}

void ProgramFolderTest::TearDown()
{
    // The handler holds this fixture's address, so it must be gone before the fixture is.
    config::SetFileDialogHandler(nullptr);
}

void ProgramFolderTest::ChooseFile(const std::wstring& path)
{
    m_dialogResults.push_back({config::FileDialogResult::Outcome::Chosen, path});
}

void ProgramFolderTest::CancelDialog()
{
    m_dialogResults.push_back({config::FileDialogResult::Outcome::Cancelled, L""});
}

void ProgramFolderTest::FailDialog()
{
    m_dialogResults.push_back({config::FileDialogResult::Outcome::Failed, L""});
}

void ProgramFolderTest::CreateCurrentProject(CConfigProject& project, const std::wstring& name)
{
    ASSERT_TRUE(project.OpenTemplate(m_folder.File(L"KorvanetFMT.db")));
    // The answer is queued first because CreateConfigFile asks for the path through the dialog
    // handler.
    ChooseFile(m_folder.File(name));
    ASSERT_TRUE(CreateConfigFile(project, nullptr));
}

std::wstring ProgramFolderTest::ConfigSetting() const
{
    return settings::ReadText(Paths().loaderSettingsFile, settings::kConfig, L"<none>");
}

}  // namespace testsupport
