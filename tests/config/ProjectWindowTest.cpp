// The project operations that touch windows: the operation type combo box and the
// configurator's title after "Сохранить как".
#include "settings/Paths.h"
#include "config/OperationTypeCombo.h"
#include "config/ProjectCommands.h"
#include "sqlite/SQLiteStatement.h"
#include "tests/config/ProjectTestSupport.h"

#include <gtest/gtest.h>

using namespace SQLite3;

namespace {

class ProjectWindowTest : public testsupport::ProgramFolderTest {
protected:
    void SetUp() override
    {
        // The base step goes first because CreateCurrentProject opens the template copy in the
        // test's folder and creates the project beside it.
        ProgramFolderTest::SetUp();
        CreateCurrentProject(m_project, L"shop.kvc");
    }

    // Adds a type in two steps: InsertDefaultParams stores its default parameters under the id,
    // then the UPDATE puts the given name into the oper_type row.
    void AddOperationType(int id, const std::wstring& name)
    {
        const std::wstring text = std::to_wstring(id);
        m_project.InsertDefaultParams(L"listparams_operation", text);
        // The order matters: an UPDATE that matches no row is no error, so before the insert it
        // would silently leave the type without its name.
        CSQLiteStatement rename(m_project.WorkConnection(),
                                L"UPDATE ParamsValue SET value = ?1 WHERE OperTypeID = ?2 AND "
                                L"place_id = 'listparams_operation' AND param_id = 'oper_type'");
        // Bound as a value, so the apostrophes in "Расход 'склад'" need no escaping.
        rename.BindText(1, name);
        rename.BindText(2, text);
        rename.StepAll();
    }

    CConfigProject m_project;
};

TEST_F(ProjectWindowTest, OperationTypeComboListsTheTypesAndSelectsTheLastNamedOneOrNone)
{
    AddOperationType(1, L"Приход");
    AddOperationType(2, L"Расход 'склад'");
    AddOperationType(3, L"Приход");

    // Entries 0 and 2 share the name "Приход" and 2 is expected, so the last match wins. An
    // unknown or empty name selects nothing, yet the fill still reports success.
    const struct {
        std::wstring selected;
        LRESULT selection;
    } cases[] = {{L"Расход 'склад'", 1}, {L"Приход", 2}, {L"Нет такого", CB_ERR}, {L"", CB_ERR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        HWND combo = ::CreateWindowExW(0, L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_POPUP, 0, 0, 100, 200, nullptr,
                                       nullptr, nullptr, nullptr);
        ASSERT_NE(combo, nullptr);
        EXPECT_TRUE(config::FillOperationTypeCombo(combo, m_project, c.selected));
        std::vector<std::wstring> items;
        for (LRESULT i = 0; i < ::SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
            // CB_GETLBTEXT is given no buffer size, so a longer type name in this test needs a
            // larger buffer.
            wchar_t text[64] = {};
            ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            items.push_back(text);
        }
        EXPECT_EQ(items, (std::vector<std::wstring>{L"Приход", L"Расход 'склад'", L"Приход"}));
        EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), c.selection);
        ::DestroyWindow(combo);
    }
}

TEST_F(ProjectWindowTest, SaveAsRetitlesTheConfiguratorWindow)
{
    HWND window = ::CreateWindowExW(0, L"STATIC", L"old", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const std::wstring newPath = m_folder.File(L"новый.kvc");
    // The answer has to be queued before the command that opens the file dialog.
    ChooseFile(newPath);
    ASSERT_TRUE(OnSaveAsProject(m_project, window));
    wchar_t title[512] = {};
    ::GetWindowTextW(window, title, 512);
    EXPECT_EQ(std::wstring(title), newPath + L" - Korvanet конфигуратор");
    ::DestroyWindow(window);
}

}  // namespace
