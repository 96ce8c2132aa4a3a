#pragma once
// A program folder of its own for project tests: settings files and a copy of the
// built template in a temporary folder, message boxes and file dialogs answered.
#include "config/ConfigProject.h"
#include "config/FileDialog.h"
#include "sqlite/SQLiteConnection.h"
#include "sqlite/SQLiteTable.h"
#include "tests/sqlite/TestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

SQLite3::CSQLiteTable Query(SQLite3::CSQLiteConnection& connection, const std::wstring& sql);
// First cell of the first row, "<no row>" without one.
std::wstring Single(SQLite3::CSQLiteConnection& connection, const std::wstring& sql);
// Every row of ParamsValue and SortOrderOperTypes in stored order, as one text.
std::wstring ProjectRows(SQLite3::CSQLiteConnection& connection);
// A damage done to the open template for one action and taken back afterwards, with the
// words of the message it brings.
struct TemplateDamage {
    const wchar_t* change;
    const wchar_t* message;
};
// A parameter table that is missing, and a node table listed below itself.
const std::vector<TemplateDamage>& TemplateDamages();
void WithDamagedTemplate(SQLite3::CSQLiteConnection& templateConnection, const TemplateDamage& damage,
                         const std::function<void()>& action);

// The names of the tables in a database file, sorted.
std::vector<std::wstring> TableNames(const std::wstring& databasePath);

class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The next file dialog returns this path (or is cancelled / fails).
    void ChooseFile(const std::wstring& path);
    void CancelDialog();
    void FailDialog();

    std::wstring ConfigSetting() const;

    // Opens the folder's template and creates the project "name" in the folder through
    // "Создать", which makes it the current project.
    void CreateCurrentProject(CConfigProject& project, const std::wstring& name);

    TempFolder m_folder;
    MessageBoxRecorder m_boxes;
    std::vector<config::FileDialogRequest> m_dialogRequests;

private:
    std::deque<config::FileDialogResult> m_dialogResults;
};

}  // namespace testsupport
