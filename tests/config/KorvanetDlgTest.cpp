// The configurator window driven by messages: the page tree, the parameter list with its
// in-place editors, the operation type buttons, the "Файл" menu and the close question.
#include "BoxOverWindow.h"
#include "DialogPump.h"
#include "ModalScript.h"
#include "Layout.h"
#include "MenuItems.h"
#include "Screenshot.h"
#include "settings/Paths.h"
#include "config/KorvanetDlg.h"
#include "config/ProjectCommands.h"
#include "controls/StdInputDlg.h"
#include "deploy/TerminalDatabase.h"
#include "resource.h"
#include "sqlite/SQLiteStatement.h"
#include "tests/config/ProjectTestSupport.h"
#include "tests/config/TreeItems.h"
#include "util/OperatorGuide.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <fstream>
#include <functional>
#include <memory>

using namespace SQLite3;
using testing_support::ModalScript;
using testsupport::Query;
using testsupport::Find;
using testsupport::Label;
using testsupport::RootLabels;
using testsupport::Single;
using Rows = std::vector<std::vector<std::wstring>>;

namespace {

// What a text input dialog showed before the test answered it.
struct ShownInput {
    std::wstring title;
    std::wstring prompt;
    std::wstring text;
};

// Each test starts with a saved project of two operation types, "Приёмка" with id 1 and "Отгрузка"
// with id 2. Run shows the window over it, and the script acts from inside the modal loop. The
// inherited m_boxes records the message boxes and gives the queued answers in turn, so a test
// queues them before the action that asks.
class KorvanetDlgTest : public testsupport::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(m_project.OpenTemplate(m_folder.File(L"KorvanetFMT.db")));
        m_projectPath = m_folder.File(L"shop.kvc");
        ASSERT_TRUE(m_project.CreateProject(m_projectPath));
        // Paths() is shared by the whole process, and one test here clears its projectPath, so
        // each set-up points it at the project just created.
        SetProjectPaths(m_projectPath);
        CreateProjectFilesFolder(m_projectPath);
        std::wstring id;
        ASSERT_TRUE(m_project.AddOperationType(L"Приёмка", id));
        ASSERT_TRUE(m_project.AddOperationType(L"Отгрузка", id));
        // The file now holds both types. Tests that compare the file with the working copy rely on
        // the two being equal at this point.
        ASSERT_TRUE(m_project.Save());
    }

    void TearDown() override
    {
        // The script's callback uses this fixture, so it goes before the base class takes down its
        // own part.
        m_input.reset();
        ProgramFolderTest::TearDown();
    }

    // The working copy, not the project file: what a test executes here reaches the file only with
    // a save. Tests that need the modified flag in a certain state set it themselves after such an
    // Exec.
    CSQLiteConnection& Work() { return m_project.WorkConnection(); }

    // Runs the window; the script drives it and must end it.
    INT_PTR Run(const std::function<void(CKorvanetDlg&)>& script)
    {
        // A new window for each call, but over the same m_project, so edits of one Run are still
        // in the working copy at the next. The script is set up before DoModal because DoModal
        // returns only when the window has ended. Its result tells who ended it: IDABORT is the
        // scripts' own EndDialog, IDCANCEL the window's close.
        CKorvanetDlg dialog(m_project);
        ModalScript run([&] { script(dialog); });
        return dialog.DoModal();
    }

    static void Pump(const CKorvanetDlg& d) { testing_support::PumpLikeTheDialog(d); }
    static HWND Tree(const CKorvanetDlg& d) { return d.GetDlgItem(IDC_KORVANET_TREE); }
    static HWND List(const CKorvanetDlg& d) { return d.GetDlgItem(IDC_KORVANET_LIST); }




    // Selects a page as the operator would, and lets the window show it.
    static void SelectPage(const CKorvanetDlg& d, const std::wstring& label, const std::wstring& under = L"")
    {
        // Without "under" the search starts at the root and also reaches nested pages such as
        // "Папки на терминале". Pages like "Ввод количества" exist below each operation type, so
        // for them the type's label has to be given.
        const HTREEITEM parent = under.empty() ? TVI_ROOT : Find(Tree(d), under);
        const HTREEITEM item = Find(Tree(d), label, parent);
        // A failed ASSERT leaves only this function; the calling script goes on with the page
        // selected before.
        ASSERT_NE(item, nullptr) << std::string(label.begin(), label.end());
        TreeView_SelectItem(Tree(d), item);
        Pump(d);
    }

    // A click on a row of the list, as the list reports it to the window.
    static void ClickRow(const CKorvanetDlg& d, int row)
    {
        // The notification is built by hand, so the test depends neither on mouse coordinates nor
        // on scrolling. The sender and the id must be those of the list; a row of -1 stands for a
        // click beside the rows.
        NMITEMACTIVATE click{};
        click.hdr.hwndFrom = List(d);
        click.hdr.idFrom = IDC_KORVANET_LIST;
        click.hdr.code = NM_CLICK;
        click.iItem = row;
        d.SendMessage(WM_NOTIFY, IDC_KORVANET_LIST, reinterpret_cast<LPARAM>(&click));
        Pump(d);
    }

    // Column 0 holds the parameter's name and column 1, the default, the value as shown, which for
    // a choice differs from what is stored.
    static std::wstring Cell(const CKorvanetDlg& d, int row, int column = 1)
    {
        wchar_t text[512] = {};
        ListView_GetItemText(List(d), row, column, text, 512);
        return text;
    }

    // The in-place editors are children of the list, not of the dialog. A null result means that
    // no editor with this id is open, which is how the tests see that one has closed.
    static HWND Editor(const CKorvanetDlg& d, int id) { return ::GetDlgItem(List(d), id); }

    static std::wstring Text(HWND window)
    {
        wchar_t text[1024] = {};
        ::GetWindowTextW(window, text, 1024);
        return text;
    }

    // The next text input dialog is answered: its text replaced, then "Да" (or "Отмена").
    void AnswerInput(const std::wstring& title, const std::wstring& text, bool ok = true)
    {
        // make_unique would build the new script before the assignment destroyed the old one; the
        // reset keeps the two from existing together.
        m_input.reset();
        // Must be called before the click that opens the input dialog, as that click does not
        // return until the dialog is closed. The captures are copies because this function has
        // long returned when the script runs.
        m_input = std::make_unique<ModalScript>([this, title, text, ok] {
            const HWND input = ::FindWindowW(L"#32770", title.c_str());
            ASSERT_NE(input, nullptr) << "no input dialog";
            // Recorded before the text is replaced, so a test can check what the dialog offered at
            // first, such as the current path.
            m_inputs.push_back({Text(input), Text(::GetDlgItem(input, IDC_STD_INPUT_PROMPT)),
                                Text(::GetDlgItem(input, IDC_STD_INPUT_EDIT))});
            ::SetDlgItemTextW(input, IDC_STD_INPUT_EDIT, text.c_str());
            ::SendDlgItemMessageW(input, ok ? IDOK : IDCANCEL, BM_CLICK, 0, 0);
        });
    }

    // Sent, not posted: it returns when the command has been handled, including the boxes it
    // showed, so their answers have to be queued already.
    static void Command(const CKorvanetDlg& d, int id) { d.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    static void Click(const CKorvanetDlg& d, int id) { d.SendDlgItemMessage(id, BM_CLICK); }

    std::wstring Stored(const std::wstring& operTypeId, const std::wstring& paramId)
    {
        CSQLiteStatement query(Work(), L"SELECT value FROM ParamsValue WHERE OperTypeID = ?1 AND param_id = ?2");
        query.BindText(1, operTypeId);
        query.BindText(2, paramId);
        CSQLiteTable table;
        query.StepAll(table);
        return table.rows.empty() ? L"<none>" : table.rows[0][0];
    }

    // Needs at least one recorded box, as back() on an empty container is undefined; check the
    // count first where a box may be missing.
    const testsupport::ShownBox& LastBox() const { return m_boxes.Boxes().back(); }

    CConfigProject m_project;
    std::wstring m_projectPath;
    // Keeps the script alive between AnswerInput and the moment the dialog appears; a local object
    // would be gone by then.
    std::unique_ptr<ModalScript> m_input;
    // Grows only when a script has found its dialog, so its size is also the number of input
    // dialogs that were answered.
    std::vector<ShownInput> m_inputs;
};

TEST_F(KorvanetDlgTest, OpensWithTheProjectsTreeItsTitleFontsColumnsAndStatus)
{
    Run([&](CKorvanetDlg& d) {
        EXPECT_EQ(d.GetText(), m_projectPath + L" - Korvanet конфигуратор");
        EXPECT_EQ(Text(d.GetDlgItem(IDC_KORVANET_STATUS)), L" Готово");
        // The number in brackets is the id of the operation type; the global pages have none and
        // come first.
        EXPECT_EQ(RootLabels(Tree(d)),
                  (std::vector<std::wstring>{L"Общие настройки", L"Сканер", L"Звук и вибрация", L"Экран",
                                             L"Обмен данными", L"Приёмка (1)", L"Отгрузка (2)"}));
        for (int id : {IDC_KORVANET_TREE, IDC_KORVANET_LIST, IDC_KORVANET_NODE_HELP, IDC_KORVANET_PARAM_HELP}) {
            LOGFONTW font{};
            ::GetObjectW(reinterpret_cast<HFONT>(d.SendDlgItemMessage(id, WM_GETFONT)), sizeof(font), &font);
            EXPECT_STREQ(font.lfFaceName, L"Tahoma") << id;
        }
        HDC screen = ::GetDC(nullptr);
        // The sizes below are given for 96 dpi and scaled. At 144 dpi the first column is 280 *
        // 144 / 96 = 420 pixels wide, and the second 391.5, which MulDiv rounds to 392.
        const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(nullptr, screen);
        EXPECT_EQ(ListView_GetColumnWidth(List(d), 0), ::MulDiv(280, dpi, 96));
        EXPECT_EQ(ListView_GetColumnWidth(List(d), 1), ::MulDiv(261, dpi, 96));
        const DWORD styles = ListView_GetExtendedListViewStyle(List(d));
        // Masked, because the list may have further extended styles that do not matter here.
        EXPECT_EQ(styles & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE),
                  static_cast<DWORD>(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE));

        SelectPage(d, L"Общие настройки");
        RECT first{}, second{};
        ListView_GetItemRect(List(d), 0, &first, LVIR_BOUNDS);
        ListView_GetItemRect(List(d), 1, &second, LVIR_BOUNDS);
        // The distance between the tops of two neighbouring rows is the row height, with no need
        // to know where the header ends.
        EXPECT_EQ(second.top - first.top, ::MulDiv(19, dpi, 96));

        // The system menu offers the about box as command 16.
        HMENU system = ::GetSystemMenu(d, FALSE);
        const int last = ::GetMenuItemCount(system) - 1;
        wchar_t item[64] = {};
        ::GetMenuStringW(system, last, item, 64, MF_BYPOSITION);
        EXPECT_STREQ(item, L"&О Korvanet...");
        EXPECT_EQ(::GetMenuItemID(system, last), 16u);
        // Ends the window directly, past the close question, so a script that finishes like this
        // needs no queued answers and adds no boxes.
        d.EndDialog(IDABORT);
    });
}

// "+" behind the close question adds no type.
TEST_F(KorvanetDlgTest, WhileABoxIsShownTheWindowsButtonsDoNothing)
{
    testing_support::BoxOverWindow seen;
    std::vector<std::wstring> roots;
    Run([&](CKorvanetDlg& d) {
        {
            // The watch has to exist before the command, which returns only when the box is
            // closed. It gets the button to try behind the box and IDNO as the answer, so the
            // window stays open and its tree can be read afterwards.
            testing_support::CBoxOverWindowWatch watch(d.GetHandle(), IDC_KORVANET_ADD, IDNO);
            Command(d, ID_KORVANET_CLOSE);
            seen = watch.Result();
        }
        Pump(d);
        roots = RootLabels(Tree(d));
        d.EndDialog(IDABORT);
    });
    EXPECT_EQ(seen.boxText, L"Вы уверены, что хотите выйти из настройки конфигурации?");
    EXPECT_FALSE(seen.windowEnabled);
    EXPECT_FALSE(seen.clickReached);
    EXPECT_EQ(seen.boxesAskedByClick, 0);
    // Five global pages and the two types of the set-up: a click that got through would have made
    // it eight.
    EXPECT_EQ(roots.size(), 7u);
}

TEST_F(KorvanetDlgTest, SelectingAPageShowsItsDescriptionAndParametersAndAClickShowsTheHelp)
{
    Run([&](CKorvanetDlg& d) {
        SelectPage(d, L"Ввод количества", L"Отгрузка (2)");
        EXPECT_EQ(Text(d.GetDlgItem(IDC_KORVANET_NODE_HELP)), L"Как терминал получает количество товара при сканировании.");
        EXPECT_EQ(ListView_GetItemCount(List(d)), 4);
        EXPECT_EQ(Cell(d, 2, 0), L"Наибольшее количество за одно сканирование");
        EXPECT_EQ(Cell(d, 2), L"9999");

        ClickRow(d, 2);
        EXPECT_EQ(Text(d.GetDlgItem(IDC_KORVANET_PARAM_HELP)), L"Большее количество терминал считает ошибкой ввода.");
        // A click beside the rows opens nothing; a new page clears the help.
        ::SetFocus(Tree(d));
        // The click on row 2 also opened an editor, which closes when it loses the focus. It has
        // to be gone before the next click, or the check for no editor would find this one.
        Pump(d);
        ClickRow(d, -1);
        EXPECT_EQ(Editor(d, IDC_INPLACE_EDIT), nullptr);
        SelectPage(d, L"Экран");
        EXPECT_EQ(Text(d.GetDlgItem(IDC_KORVANET_PARAM_HELP)), L"");
        d.EndDialog(IDABORT);
    });
}

// The editor each kind of parameter gets, over the value cell of its row.
TEST_F(KorvanetDlgTest, EachKindOfParameterOpensItsOwnEditorOverTheValue)
{
    // One row for each kind of editor: a one-line edit for a text and for a number, a three-row
    // edit for a long text, a combo box showing the name of the choice, and a button for a path.
    const struct {
        const wchar_t* page;
        int row;
        int id;
        const wchar_t* windowClass;
        int rowsTall;  // 0: not an edit
        std::wstring text;
    } cases[] = {
        {L"Общие настройки", 0, IDC_INPLACE_EDIT, L"Edit", 1, L"Склад №1"},
        {L"Общие настройки", 3, IDC_INPLACE_EDIT, L"Edit", 1, L"10"},
        {L"Общие настройки", 4, IDC_INPLACE_EDIT, L"Edit", 3,
         L"Добро пожаловать!\r\nОтсканируйте бейдж исполнителя."},
        {L"Общие настройки", 2, IDC_INPLACE_COMBO, L"ComboBox", 0, L"Нет"},
        {L"Папки на терминале", 1, IDC_INPLACE_BUTTON, L"Button", 0, L"..."},
    };
    Run([&](CKorvanetDlg& d) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::wstring(c.page) + L" " + std::to_wstring(c.row));
            SelectPage(d, c.page);
            ClickRow(d, c.row);
            const HWND editor = Editor(d, c.id);
            ASSERT_NE(editor, nullptr);
            wchar_t windowClass[32] = {};
            ::GetClassNameW(editor, windowClass, 32);
            EXPECT_EQ(_wcsicmp(windowClass, c.windowClass), 0) << windowClass;
            EXPECT_EQ(::GetFocus(), editor);
            EXPECT_EQ(Text(editor), c.text);

            RECT cell{}, rect{};
            // Subitem 1 gives the value cell alone. The rectangle is in the list's client
            // coordinates, so the editor's screen rectangle is mapped to the same ones before they
            // are compared.
            ListView_GetSubItemRect(List(d), c.row, 1, LVIR_BOUNDS, &cell);
            ::GetWindowRect(editor, &rect);
            ::MapWindowPoints(nullptr, List(d), reinterpret_cast<POINT*>(&rect), 2);
            const int rowHeight = cell.bottom - cell.top;
            if (c.rowsTall == 1) {
                // The edit lies one pixel inside the cell, which leaves the grid lines on its left
                // and bottom visible.
                EXPECT_EQ(rect.left, cell.left + 1);
                EXPECT_EQ(rect.bottom, cell.bottom - 1);
            } else if (c.rowsTall == 3) {
                // Starts at the row it belongs to and covers the two below. With a cell top of 100
                // and rows of 19 pixels the bottom edge is 100 + 57 - 1 = 156.
                EXPECT_EQ(rect.bottom, cell.top + 3 * rowHeight - 1);
            } else if (c.id == IDC_INPLACE_BUTTON) {
                // A fixed width, unlike the columns, which grow with the dpi, and held at the
                // right edge of the value cell.
                EXPECT_EQ(rect.right - rect.left, 25);
                EXPECT_EQ(rect.right, cell.right);
            }
            ::SetFocus(Tree(d));
            Pump(d);
            EXPECT_EQ(Editor(d, c.id), nullptr) << "the editor closes when it loses the focus";
        }
        d.EndDialog(IDABORT);
    });
    // Opening an editor and leaving it untouched must not count as an edit, or closing the window
    // would offer to save nothing.
    EXPECT_FALSE(m_project.IsModified()) << "nothing was changed";
}

TEST_F(KorvanetDlgTest, TheIntegerEditTakesDigitsOnlyAndEnterCommits)
{
    Run([&](CKorvanetDlg& d) {
        SelectPage(d, L"Ввод количества", L"Приёмка (1)");
        ClickRow(d, 2);
        const HWND edit = Editor(d, IDC_INPLACE_EDIT);
        ASSERT_NE(edit, nullptr);
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
        // The whole old text is selected at this point, so the first digit replaces it instead of
        // being added to it.
        testing_support::TypeText(edit, L"1");
        testing_support::TypeText(edit, L"2");
        testing_support::TypeText(edit, L"a");
        testing_support::TypeText(edit, L"\b");
        Pump(d);
        EXPECT_EQ(Text(edit), L"12");
        testing_support::TypeText(edit, L"\r");
        Pump(d);
        EXPECT_EQ(Editor(d, IDC_INPLACE_EDIT), nullptr);
        EXPECT_EQ(Cell(d, 2), L"12");
        d.EndDialog(IDABORT);
    });
    // Each type has a row of its own for the same parameter id. The update must name the type as
    // well, or the value of type 2 would change along with that of type 1.
    EXPECT_EQ(Stored(L"1", L"op_qty_max"), L"12");
    EXPECT_EQ(Stored(L"2", L"op_qty_max"), L"9999");
    EXPECT_TRUE(m_project.IsModified());
}

// How a text edit ends: Escape cancels, the loss of the focus commits, Enter commits in a
// one-line edit and is a line break in the multi-line one.
TEST_F(KorvanetDlgTest, EditsEndByEscapeFocusLossOrEnter)
{
    enum End { Escape, FocusLoss, Enter };
    const struct {
        int row;
        End end;
        std::wstring stored;
        std::wstring shown;
    } cases[] = {
        {0, Escape, L"Склад №1", L"Склад №1"},
        {0, FocusLoss, L"Склад O'Brien; DROP TABLE ParamsValue", L"Склад O'Brien; DROP TABLE ParamsValue"},
        {0, Enter, L"Склад O'Brien; DROP TABLE ParamsValue", L"Склад O'Brien; DROP TABLE ParamsValue"},
        {4, Enter, L"Склад O'Brien; DROP TABLE ParamsValue\r\nx", L"Склад O'Brien; DROP TABLE ParamsValue x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_wstring(c.row) + L" " + std::to_wstring(c.end));
        // Both parameters go back to the same text, so the cases do not depend on each other. The
        // flag is cleared after the update, so that at the end it tells only about the edit made
        // in this case.
        Work().Exec(L"UPDATE ParamsValue SET value = 'Склад №1' WHERE param_id IN ('p_site_name', 'p_welcome_text')");
        m_project.SetModified(false);
        Run([&](CKorvanetDlg& d) {
            SelectPage(d, L"Общие настройки");
            ClickRow(d, c.row);
            const HWND edit = Editor(d, IDC_INPLACE_EDIT);
            ASSERT_NE(edit, nullptr);
            ::SendMessageW(edit, EM_SETSEL, 0, -1);
            // The apostrophe would end an SQL literal and the rest would become a statement if the
            // value were pasted into a query. It has to come back from the database character for
            // character.
            testing_support::TypeText(edit, L"Склад O'Brien; DROP TABLE ParamsValue");
            Pump(d);
            if (c.end == Escape) {
                testing_support::PressKey(edit, VK_ESCAPE);
            } else if (c.end == FocusLoss) {
                ::SetFocus(Tree(d));
            } else {
                // In the multi-line edit Enter adds CR LF and the "x" after it shows that typing
                // goes on; in the one-line edit Enter alone ends the edit.
                testing_support::TypeText(edit, c.row == 4 ? L"\rx" : L"\r");
            }
            Pump(d);
            if (c.row == 4 && c.end == Enter) {
                // Enter does not commit here, so the loss of the focus has to do it; the stored
                // text then holds "\r\nx".
                EXPECT_NE(Editor(d, IDC_INPLACE_EDIT), nullptr) << "still open after a line break";
                ::SetFocus(Tree(d));
                Pump(d);
            }
            EXPECT_EQ(Editor(d, IDC_INPLACE_EDIT), nullptr);
            // A cell has a single line: the list shows the line break as one space, while the
            // database keeps CR LF.
            EXPECT_EQ(Cell(d, c.row), c.shown);
            d.EndDialog(IDABORT);
        });
        EXPECT_EQ(Stored(L"NULL", c.row == 0 ? L"p_site_name" : L"p_welcome_text"), c.stored);
        // A commit marks the project as modified, Escape leaves it as it was.
        EXPECT_EQ(m_project.IsModified(), c.end != Escape);
    }
}

TEST_F(KorvanetDlgTest, AChoiceIsStoredAsItsIdAndShownByName)
{
    Work().Exec(L"UPDATE ParamsValue SET value = '7' WHERE param_id = 'p_scan_mode'");  // not a choice
    Run([&](CKorvanetDlg& d) {
        SelectPage(d, L"Сканер");
        // The stored 7 matches no choice, so there is no name to show and the cell stays empty
        // rather than showing the raw id.
        EXPECT_EQ(Cell(d, 0), L"");
        ClickRow(d, 0);
        const HWND combo = Editor(d, IDC_INPLACE_COMBO);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(::SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
        EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), 0) << "an unknown id preselects the first choice";

        ::SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
        Pump(d);
        testing_support::SaveScreenshot(d, L"configurator-choice");
        EXPECT_EQ(testing_support::LayoutProblems(d), std::vector<std::wstring>{});
        ::SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
        ::SendMessageW(combo, CB_SETCURSEL, 1, 0);
        ::SendMessageW(List(d), WM_COMMAND, MAKEWPARAM(IDC_INPLACE_COMBO, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(combo));
        ::SetFocus(Tree(d));
        // CB_SETCURSEL does not notify the parent as a choice by hand does, which is why
        // CBN_SELCHANGE was sent after it. The value is taken over when the focus leaves the combo
        // box.
        Pump(d);
        EXPECT_EQ(Cell(d, 0), L"Непрерывный");

        // Escape after a change keeps the value.
        ClickRow(d, 0);
        const HWND again = Editor(d, IDC_INPLACE_COMBO);
        ASSERT_NE(again, nullptr);
        // The stored id now matches a choice, so the combo box opens on that choice and not on the
        // first one.
        EXPECT_EQ(::SendMessageW(again, CB_GETCURSEL, 0, 0), 1);
        ::SendMessageW(again, CB_SETCURSEL, 0, 0);
        ::SendMessageW(List(d), WM_COMMAND, MAKEWPARAM(IDC_INPLACE_COMBO, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(again));
        testing_support::PressKey(again, VK_ESCAPE);
        Pump(d);
        EXPECT_EQ(Editor(d, IDC_INPLACE_COMBO), nullptr);
        d.EndDialog(IDABORT);
    });
    // The id of the first, committed change. The second selection, index 0, was given up with
    // Escape although CBN_SELCHANGE had been sent for it.
    EXPECT_EQ(Stored(L"NULL", L"p_scan_mode"), L"1");
}

TEST_F(KorvanetDlgTest, ThePathButtonAsksForAPathOnTheTerminalAndRefusesABadOne)
{
    // Refused are a path with a drive letter, one with a character not allowed in names, and one
    // of 260 characters (a backslash and 259 letters), which does not fit in MAX_PATH with its
    // terminating zero. An apostrophe is allowed. Cancel drops even a good path without a box.
    const struct {
        std::wstring typed;
        bool ok;
        bool refused;
        std::wstring stored;
    } cases[] = {
        {L"\\Application\\Pelvor\\Архив 'старый'", true, false, L"\\Application\\Pelvor\\Архив 'старый'"},
        {L"C:\\Data", true, true, L"\\Application\\Pelvor\\Backup"},
        {L"\\Data|x", true, true, L"\\Application\\Pelvor\\Backup"},
        {L"\\" + std::wstring(259, L'a'), true, true, L"\\Application\\Pelvor\\Backup"},
        {L"\\Other", false, false, L"\\Application\\Pelvor\\Backup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.substr(0, 20));
        // Puts the old path back, because the first case stores a new one and the others expect to
        // find the old one unchanged.
        Work().Exec(L"UPDATE ParamsValue SET value = '\\Application\\Pelvor\\Backup' WHERE param_id = 'p_path_backup'");
        m_inputs.clear();
        // The recorded boxes add up over all cases of the test, so each case compares with the
        // count it started from.
        const size_t boxes = m_boxes.Boxes().size();
        Run([&](CKorvanetDlg& d) {
            SelectPage(d, L"Папки на терминале");
            ClickRow(d, 1);
            const HWND button = Editor(d, IDC_INPLACE_BUTTON);
            ASSERT_NE(button, nullptr);
            // Set up before the click, which does not return until the input dialog has been
            // closed.
            AnswerInput(L"Путь на терминале", c.typed, c.ok);
            ::SendMessageW(button, BM_CLICK, 0, 0);
            Pump(d);
            EXPECT_EQ(Cell(d, 1), c.stored);
            d.EndDialog(IDABORT);
        });
        ASSERT_EQ(m_inputs.size(), 1u);
        EXPECT_EQ(m_inputs[0].prompt, L"Путь:");
        // The dialog starts with the path stored now, not with an empty field.
        EXPECT_EQ(m_inputs[0].text, L"\\Application\\Pelvor\\Backup");
        EXPECT_EQ(Stored(L"NULL", L"p_path_backup"), c.stored);
        ASSERT_EQ(m_boxes.Boxes().size(), boxes + (c.refused ? 1 : 0));
        if (c.refused) {
            EXPECT_EQ(LastBox().text, L"Недопустимый путь на терминале!");
            EXPECT_EQ(LastBox().caption, L"Ошибка!");
            EXPECT_EQ(LastBox().flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        }
    }
}

// A rename through the name parameter takes effect at once, unless another type has the
// name already: then it is refused as "+" refuses it, and the type keeps its old name.
TEST_F(KorvanetDlgTest, RenamingATypeRelabelsItsItemAtOnceUnlessAnotherTypeHasTheName)
{
    // The refusal is tried by both ways of ending an edit, as each of them commits. The last case
    // types the type's own name: the search for a duplicate must leave out the type being renamed.
    const struct {
        std::wstring typed;
        bool byEnter;
        bool refused;
    } cases[] = {
        {L"Возврат 'Юг'", false, false},
        {L"Приёмка", false, true},  // the other type's name
        {L"Приёмка", true, true},
        {L"Отгрузка", true, false},  // its own name typed again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed + (c.byEnter ? L" Enter" : L" focus loss"));
        // Undoes the rename of an earlier case directly in the working copy. The tree needs no
        // repair, as each Run builds a new window from the data.
        Work().Exec(L"UPDATE ParamsValue SET value = 'Отгрузка' WHERE OperTypeID = '2' AND param_id = 'oper_type'");
        m_project.SetModified(false);
        const size_t boxes = m_boxes.Boxes().size();
        // What the tree, the cell and the database must all show: after a refusal the old name,
        // otherwise the typed one.
        const std::wstring name = c.refused ? L"Отгрузка" : c.typed;
        Run([&](CKorvanetDlg& d) {
            SelectPage(d, L"Отгрузка (2)");
            ClickRow(d, 0);
            const HWND edit = Editor(d, IDC_INPLACE_EDIT);
            ASSERT_NE(edit, nullptr);
            ::SendMessageW(edit, EM_SETSEL, 0, -1);
            testing_support::TypeText(edit, c.typed.c_str());
            Pump(d);
            if (c.byEnter)
                testing_support::TypeText(edit, L"\r");
            else
                ::SetFocus(Tree(d));
            Pump(d);
            EXPECT_EQ(Editor(d, IDC_INPLACE_EDIT), nullptr);
            // Type 2 is the last root item, and its id stays the same through a rename; only the
            // name before the bracket changes.
            EXPECT_EQ(RootLabels(Tree(d)).back(), name + L" (2)");
            EXPECT_EQ(Cell(d, 0), name);
            d.EndDialog(IDABORT);
        });
        std::wstring stored;
        ASSERT_TRUE(m_project.GetOperationTypeName(L"2", stored));
        EXPECT_EQ(stored, name);
        // Typing the same name again is accepted like any other commit and marks the project as
        // modified; a refusal does not.
        EXPECT_EQ(m_project.IsModified(), !c.refused);
        // Exactly one box for a refused name. After Enter the closing editor loses the focus as
        // well, so a commit on both events would ask twice.
        ASSERT_EQ(m_boxes.Boxes().size(), boxes + (c.refused ? 1 : 0));
        if (c.refused) {
            EXPECT_EQ(LastBox().text, L"Тип операции с таким именем уже существует!");
            EXPECT_EQ(LastBox().caption, L"Ошибка!");
            EXPECT_EQ(LastBox().flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        }
    }
    std::wstring id;
    // The name still leads to type 1, so the refused renames have not given it to a second type.
    ASSERT_TRUE(m_project.GetOperationTypeId(L"Приёмка", id));
    EXPECT_EQ(id, L"1");
}

TEST_F(KorvanetDlgTest, AddAndCopyAskForAFreeNameAndSelectTheNewType)
{
    struct Step {
        int button;
        const wchar_t* select;  // the item selected first
        std::wstring title;
        std::wstring name;
        std::wstring refusal;  // empty: accepted
    };
    // The steps run in one window and build on each other: the last copy is refused because the
    // first step added that name, and the ids go on from one step to the next.
    const Step steps[] = {
        {IDC_KORVANET_ADD, nullptr, L"Новый тип операции", L"Склад 'Север'", L""},
        {IDC_KORVANET_ADD, nullptr, L"Новый тип операции", L"Приёмка", L"Тип операции с таким именем уже существует!"},
        {IDC_KORVANET_ADD, nullptr, L"Новый тип операции", L"NULL", L"Зарезервированное имя!"},
        {IDC_KORVANET_COPY, L"Приёмка (1)", L"Новый тип операции (копирование)", L"Приёмка 2", L""},
        {IDC_KORVANET_COPY, L"Приёмка (1)", L"Новый тип операции (копирование)", L"Склад 'Север'",
         L"Тип операции с таким именем уже существует!"},
    };
    std::vector<std::vector<std::wstring>> labels;
    std::vector<std::wstring> selected;
    Run([&](CKorvanetDlg& d) {
        for (const Step& step : steps) {
            if (step.select)
                SelectPage(d, step.select);
            AnswerInput(step.title, step.name);
            Click(d, step.button);
            Pump(d);
            labels.push_back(RootLabels(Tree(d)));
            selected.push_back(Label(Tree(d), TreeView_GetSelection(Tree(d))));
            if (step.refusal.empty()) {
                // After an accepted name the keyboard works on the tree again, with the new type
                // selected.
                EXPECT_EQ(::GetFocus(), Tree(d));
            }
        }
        d.EndDialog(IDABORT);
    });
    // One input dialog for each click: a refused name ends the command and does not ask for
    // another.
    ASSERT_EQ(m_inputs.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].name);
        EXPECT_EQ(m_inputs[i].title, steps[i].title);
        EXPECT_EQ(m_inputs[i].prompt, L"Введите название:");
    }
    EXPECT_EQ(labels[0].back(), L"Склад 'Север' (3)");
    EXPECT_EQ(selected[0], L"Склад 'Север' (3)");
    EXPECT_EQ(labels[2].size(), labels[0].size()) << "refused names add nothing";
    // The copy gets id 4, directly after the 3 of the first step, so the two refused names between
    // them used up no id.
    EXPECT_EQ(labels[3].back(), L"Приёмка 2 (4)");
    EXPECT_EQ(selected[3], L"Приёмка 2 (4)");
    EXPECT_EQ(labels[4], labels[3]);

    std::vector<std::wstring> refusals;
    for (const auto& box : m_boxes.Boxes())
        refusals.push_back(box.text);
    EXPECT_EQ(refusals, (std::vector<std::wstring>{L"Тип операции с таким именем уже существует!",
                                                   L"Зарезервированное имя!",
                                                   L"Тип операции с таким именем уже существует!"}));
}

// A copy needs a source. On a global page there is none, and the window has to say so before it
// asks for a name that it could not use.
TEST_F(KorvanetDlgTest, CopyWithoutASelectedTypeSaysSoWithoutAsking)
{
    Run([&](CKorvanetDlg& d) {
        SelectPage(d, L"Экран");
        Click(d, IDC_KORVANET_COPY);
        d.EndDialog(IDABORT);
    });
    EXPECT_TRUE(m_inputs.empty());
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(LastBox().text, L"Выделите сначала тип операции!\nА затем нажмите кнопку копирования!");
}

TEST_F(KorvanetDlgTest, DeleteAndMoveButtonsWorkOnTheSelectedType)
{
    std::wstring id;
    // The new type gets id 3 and comes last, so there is a neighbour above it to change places
    // with.
    ASSERT_TRUE(m_project.AddOperationType(L"Возврат", id));
    std::vector<std::wstring> afterUp, afterDelete;
    std::wstring selectedAfterUp;
    Run([&](CKorvanetDlg& d) {
        SelectPage(d, L"Возврат (3)");
        Click(d, IDC_KORVANET_UP);
        Pump(d);
        afterUp = RootLabels(Tree(d));
        // The selection has to follow the moved type, so that a second click on the button moves
        // the same one further.
        selectedAfterUp = Label(Tree(d), TreeView_GetSelection(Tree(d)));
        EXPECT_EQ(::GetFocus(), Tree(d));

        SelectPage(d, L"Приёмка (1)");
        // Queued before the click, because the question is asked and answered while the click is
        // being handled.
        m_boxes.QueueAnswer(IDYES);
        Click(d, IDC_KORVANET_DELETE);
        Pump(d);
        afterDelete = RootLabels(Tree(d));
        // The page shown belonged to the deleted type, so its parameters must leave the list as
        // well.
        EXPECT_EQ(ListView_GetItemCount(List(d)), 0);
        d.EndDialog(IDABORT);
    });
    // The order goes from 1, 2, 3 to 1, 3, 2. The ids do not change; a move alters only the place.
    // Counting from the end skips the global pages.
    EXPECT_EQ(std::vector<std::wstring>(afterUp.end() - 3, afterUp.end()),
              (std::vector<std::wstring>{L"Приёмка (1)", L"Возврат (3)", L"Отгрузка (2)"}));
    EXPECT_EQ(selectedAfterUp, L"Возврат (3)");
    EXPECT_EQ(std::vector<std::wstring>(afterDelete.end() - 2, afterDelete.end()),
              (std::vector<std::wstring>{L"Возврат (3)", L"Отгрузка (2)"}));
    // Deleting the type takes its parameter values along; rows left behind would belong to no
    // type.
    EXPECT_EQ(Single(Work(), L"SELECT count(*) FROM ParamsValue WHERE OperTypeID = 1"), L"0");
}

TEST_F(KorvanetDlgTest, DefaultsAreRestoredOnlyAfterYesAndTheListShowsThem)
{
    Work().Exec(L"UPDATE ParamsValue SET value = '55' WHERE param_id = 'p_dim_seconds'");
    // IDNO comes first because it must leave the 55 in place, and the IDYES pass then starts from
    // the same value and ends with the default of 30.
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        std::wstring shown;
        Run([&](CKorvanetDlg& d) {
            SelectPage(d, L"Экран");
            m_boxes.QueueAnswer(answer);
            Click(d, IDC_KORVANET_DEFAULTS);
            Pump(d);
            shown = Cell(d, 1);
            d.EndDialog(IDABORT);
        });
        EXPECT_EQ(LastBox().text, L"Вы действительно хотите восстановить дефолтные значения только на этой странице?");
        EXPECT_EQ(LastBox().flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
        EXPECT_EQ(shown, answer == IDYES ? L"30" : L"55");
        // The list and the working copy must agree, so a restored default that is only shown or
        // only stored is noticed.
        EXPECT_EQ(Stored(L"NULL", L"p_dim_seconds"), shown);
    }
}

// Closing by the menu, the close box or Escape asks first, then offers to save changes.
TEST_F(KorvanetDlgTest, ClosingAsksAndSavesOnlyWhenTold)
{
    enum Way { Menu, CloseBox, EscapeKey };
    const struct {
        Way way;
        bool modified;
        std::vector<int> answers;
        bool closes;
        bool saved;
        size_t questions;
    } cases[] = {
        {Menu, true, {IDNO}, false, false, 1},
        {Menu, false, {IDYES}, true, false, 1},
        {CloseBox, true, {IDYES, IDYES}, true, true, 2},
        {EscapeKey, true, {IDYES, IDNO}, true, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        // Adds a "+" in the working copy alone, which makes it differ from the file and lets the
        // end of the case show which of the two texts the file holds.
        if (c.modified)
            Work().Exec(L"UPDATE ParamsValue SET value = value || '+' WHERE param_id = 'p_site_name'");
        m_project.SetModified(c.modified);
        const std::wstring before = Single(Work(), L"SELECT value FROM ParamsValue WHERE param_id = 'p_site_name'");
        const size_t boxes = m_boxes.Boxes().size();
        for (int answer : c.answers)
            m_boxes.QueueAnswer(answer);
        const INT_PTR result = Run([&](CKorvanetDlg& d) {
            if (c.way == Menu)
                Command(d, ID_KORVANET_CLOSE);
            else if (c.way == CloseBox)
                d.SendMessage(WM_CLOSE);
            else
                testing_support::PressKey(Tree(d), VK_ESCAPE);
            Pump(d);
            // A window that the answers have left open must be ended here, or DoModal would not
            // return.
            if (!c.closes)
                d.EndDialog(IDABORT);
        });
        EXPECT_EQ(result, c.closes ? IDCANCEL : IDABORT);
        ASSERT_EQ(m_boxes.Boxes().size(), boxes + c.questions);
        // The index is the count from before this case, so this is the first question it raised.
        EXPECT_EQ(m_boxes.Boxes()[boxes].text, L"Вы уверены, что хотите выйти из настройки конфигурации?");
        if (c.questions == 2) {
            EXPECT_EQ(LastBox().text, L"В конфигурации были сделаны изменения. Сохранить их?");
            EXPECT_EQ(LastBox().flags, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
        }
        // A connection of its own reads the project file as it is on disk; Work() would show the
        // working copy whether or not it was saved.
        CSQLiteConnection file(L"sqlite_dll.dll");
        file.OpenConnection(m_projectPath);
        const std::wstring inFile = Single(file, L"SELECT value FROM ParamsValue WHERE param_id = 'p_site_name'");
        file.CloseConnection();
        // The order of the cases matters. The second one adds no "+" itself, yet its working copy
        // still holds the one the first case did not save: "Склад №1+" against "Склад №1" in the
        // file, so the two differ there too.
        EXPECT_EQ(inFile == before, c.saved);
        EXPECT_EQ(m_project.IsModified(), c.modified && !c.saved) << "unsaved edits stay in the working copy";
        if (c.saved) {
            // The project can still be saved after the window has closed with a save.
            ASSERT_TRUE(m_project.Save());
        }
    }
}

TEST_F(KorvanetDlgTest, ATemplateThatGrewMakesClosingOfferToSave)
{
    // Saved without the parameter, the file is like one made with a template that did not have it
    // yet.
    Work().Exec(L"DELETE FROM ParamsValue WHERE param_id = 'op_plan_tolerance'");
    ASSERT_TRUE(m_project.Save());
    m_boxes.QueueAnswer(IDYES);
    m_boxes.QueueAnswer(IDYES);
    Run([&](CKorvanetDlg& d) {
        // Opening the window has already added the missing rows, so the project is modified before
        // the operator has touched anything.
        EXPECT_TRUE(m_project.IsModified());
        Command(d, ID_KORVANET_CLOSE);
    });
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_EQ(LastBox().text, L"В конфигурации были сделаны изменения. Сохранить их?");
    CSQLiteConnection file(L"sqlite_dll.dll");
    file.OpenConnection(m_projectPath);
    // One row for each of the two operation types, stored by the save that the second answer
    // agreed to.
    EXPECT_EQ(Single(file, L"SELECT count(*) FROM ParamsValue WHERE param_id = 'op_plan_tolerance'"), L"2");
}

// Names and a text with apostrophes go through add, copy, rename, save, reopen and the
// device database unchanged.
TEST_F(KorvanetDlgTest, ApostrophesRoundTripThroughSaveReopenAndTheDeviceDatabase)
{
    const std::wstring added = L"Склад 'Север'";
    const std::wstring copied = L"Копия ''Юг''";
    const std::wstring renamed = L"Склад 'Юг'; DROP TABLE SortOrderOperTypes; --";
    const std::wstring text = L"O'Brien; DROP TABLE ParamsValue";
    // Setting the text of an edit control clears its modify flag, so the flag is set by hand to
    // make the text count as typed. The loss of the focus then commits it.
    const auto typeIn = [&](const CKorvanetDlg& d, int row, const std::wstring& value) {
        ClickRow(d, row);
        const HWND edit = Editor(d, IDC_INPLACE_EDIT);
        ASSERT_NE(edit, nullptr);
        ::SetWindowTextW(edit, value.c_str());
        ::SendMessageW(edit, EM_SETMODIFY, TRUE, 0);
        ::SetFocus(Tree(d));
        Pump(d);
    };
    Run([&](CKorvanetDlg& d) {
        AnswerInput(L"Новый тип операции", added);
        Click(d, IDC_KORVANET_ADD);
        Pump(d);
        // The new type is selected after "+", so its parameters are in the list without selecting
        // a page first.
        typeIn(d, 4, text);  // "Код в учётной системе"
        AnswerInput(L"Новый тип операции (копирование)", copied);
        Click(d, IDC_KORVANET_COPY);
        Pump(d);
        // The copy has id 4 and took over the code typed for type 3, which is why the list of
        // values below expects the same text for both although it was typed once.
        SelectPage(d, copied + L" (4)");
        typeIn(d, 0, renamed);
        EXPECT_EQ(RootLabels(Tree(d)).back(), renamed + L" (4)");
        Command(d, ID_KORVANET_SAVE);
        EXPECT_FALSE(m_project.IsModified());
        d.EndDialog(IDABORT);
    });
    // Closed and opened again so that the values below come from the saved file and not from the
    // working copy used so far.
    m_project.Close();
    ASSERT_TRUE(m_project.OpenProject(m_projectPath));
    const struct {
        std::wstring id, param, value;
    } values[] = {
        {L"3", L"oper_type", added},
        {L"3", L"oper_external_code", text},
        {L"4", L"oper_type", renamed},
        {L"4", L"oper_external_code", text},
    };
    for (const auto& v : values)
        EXPECT_EQ(Stored(v.id, v.param), v.value) << v.id << " " << std::string(v.param.begin(), v.param.end());

    // A single operation for type 3, so that the device database is built from a well-formed
    // operations file.
    std::ofstream(Paths().operationsPath.c_str(), std::ios::binary) << "1;3;Receipt;1;2000000000015\r\n";
    std::wstring devicePath = m_folder.File(L"mainbase.db");
    ASSERT_TRUE(BuildTerminalDatabase(m_project, Paths().operationsPath, devicePath, -1));
    CSQLiteConnection device(L"sqlite_dll.dll");
    device.OpenConnection(devicePath);
    for (const auto& v : values) {
        CSQLiteStatement query(device, L"SELECT value FROM ParamsValue WHERE OperTypeID = ?1 AND param_id = ?2");
        query.BindText(1, v.id);
        query.BindText(2, v.param);
        CSQLiteTable table;
        query.StepAll(table);
        ASSERT_EQ(table.rows.size(), 1u);
        EXPECT_EQ(table.rows[0][0], v.value);
    }
    // The two types of the set-up, the added one and its copy. The table named in the DROP TABLE
    // of the new name is still there, so that text was stored and not run.
    EXPECT_EQ(Single(device, L"SELECT count(*) FROM SortOrderOperTypes"), L"4");
}

// The about box comes from the menu and from the system menu.
TEST_F(KorvanetDlgTest, AboutBoxFromTheMenuAndTheSystemMenu)
{
    std::vector<std::wstring> titles;
    Run([&](CKorvanetDlg& d) {
        for (const auto& open : std::vector<std::function<void()>>{
                 [&] { Command(d, ID_KORVANET_ABOUT); },
                 [&] { d.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX); }}) {
            m_input.reset();
            // The box is modal and open() returns only after it has closed, so the script is set
            // up first and may hold references to locals.
            m_input = std::make_unique<ModalScript>([&] {
                // Found as the active window and not by its title, because the title is what the
                // test is about.
                const HWND about = ::GetActiveWindow();
                titles.push_back(Text(about));
                ::SendMessageW(about, WM_COMMAND, IDOK, 0);
            });
            open();
        }
        d.EndDialog(IDABORT);
    });
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"О Dravlink", L"О Dravlink"}));
}

// "Меню терминала" opens the menu dialog in the window's font; the window's "Сохранить"
// then puts the new menu into the project file.
TEST_F(KorvanetDlgTest, TerminalMenuItemRearrangesTheMenuAndSaveStoresIt)
{
    HFONT windowFont = nullptr;
    HFONT listFont = nullptr;
    Run([&](CKorvanetDlg& d) {
        windowFont = reinterpret_cast<HFONT>(::SendMessageW(Tree(d), WM_GETFONT, 0, 0));
        m_input.reset();
        m_input = std::make_unique<ModalScript>([&] {
            const HWND menu = ::FindWindowW(nullptr, L"Настройка меню терминала");
            ASSERT_NE(menu, nullptr);
            // The handles are compared, so the menu dialog must use the very font object of the
            // window and not an equal one. The handle is read while the dialog still exists.
            listFont = reinterpret_cast<HFONT>(::SendDlgItemMessageW(menu, IDC_CONFIG_MENU_MENU, WM_GETFONT, 0, 0));
            ::SendDlgItemMessageW(menu, IDC_CONFIG_MENU_ADD_ALL, BM_CLICK, 0, 0);
            ::SendDlgItemMessageW(menu, IDOK, BM_CLICK, 0, 0);
        });
        Command(d, ID_KORVANET_TERMINAL_MENU);
        // OK in the menu dialog changes the working copy and sets the flag; the file gets the new
        // menu with the save command that follows.
        EXPECT_TRUE(m_project.IsModified());
        Command(d, ID_KORVANET_SAVE);
        d.EndDialog(IDABORT);
    });
    EXPECT_NE(windowFont, nullptr);
    EXPECT_EQ(listFont, windowFont);
    CSQLiteConnection file(L"sqlite_dll.dll");
    file.OpenConnection(m_projectPath);
    // Read from the file through a second connection. The text checks the ids and their order at
    // once.
    EXPECT_EQ(Single(file, L"SELECT group_concat(id) FROM m_mainmenu"), L"1,2,3,4,5,6,7,8,10,0,9");
}

TEST_F(KorvanetDlgTest, ADamagedTemplateOrOperationsFileIsReportedAndTheWindowStaysUsable)
{
    // The second line lacks its last separator and so has three fields where the first has four.
    // The first line is still taken over, as the table at the end shows.
    std::ofstream(Paths().operationsPath.c_str(), std::ios::binary) << "1;;A;\r\n2;;B\r\n";
    m_project.TemplateConnection().Exec(
        L"UPDATE nodes_op_prompts SET table_nodes = 'nodes_operation' WHERE name = 'Адрес'");
    Run([&](CKorvanetDlg& d) {
        // The global pages are there; the tree stops at the damage.
        EXPECT_NE(Find(Tree(d), L"Экран"), nullptr);
        SelectPage(d, L"Экран");
        EXPECT_EQ(ListView_GetItemCount(List(d)), 3);
        d.EndDialog(IDABORT);
    });
    // Two separate reports, the template's first: the damage found there must not keep the
    // operations file from being read and reported.
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_NE(m_boxes.Boxes()[0].text.find(L"Шаблон конфигурации поврежден"), std::wstring::npos);
    EXPECT_EQ(m_boxes.Boxes()[1].text, L"Ошибка!\nФайл операций поврежден или содержит неправильные данные!");
    EXPECT_EQ(Query(m_project.TemplateConnection(), L"SELECT id, name FROM combosource_operations").rows,
              (Rows{{L"0", L""}, {L"1", L"A"}}));
}

TEST_F(KorvanetDlgTest, ALockedProjectFileFailsTheSaveAndChangesNothing)
{
    Work().Exec(L"UPDATE ParamsValue SET value = 'changed' WHERE param_id = 'p_site_name'");
    m_project.SetModified(true);
    CSQLiteConnection locker(L"sqlite_dll.dll");
    locker.OpenConnection(m_projectPath);
    // The exclusive transaction of this connection keeps others from writing the project file
    // until the rollback, so a save from the window fails.
    locker.Exec(L"BEGIN EXCLUSIVE");
    // Saved, then closed with "save" and, still open after that failure, closed without.
    for (int answer : {IDOK, IDYES, IDYES, IDOK, IDYES, IDNO})
        m_boxes.QueueAnswer(answer);
    // The save takes the first answer, for its error box. The close takes three: leave, save, and
    // the error box again. The posted close takes the last two: leave, and do not save.
    const INT_PTR result = Run([&](CKorvanetDlg& d) {
        Command(d, ID_KORVANET_SAVE);
        EXPECT_TRUE(m_project.IsModified());
        SelectPage(d, L"Общие настройки");
        EXPECT_EQ(Cell(d, 0), L"changed");
        Command(d, ID_KORVANET_CLOSE);
        Pump(d);
        EXPECT_TRUE(m_project.IsModified());
        // Posted, so the window handles it in its own message loop after the script has returned.
        d.PostMessage(WM_COMMAND, ID_KORVANET_CLOSE, 0);
    });
    // The lock is held until here, so both attempts to save meet it.
    locker.Exec(L"ROLLBACK");
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(m_boxes.Boxes().size(), 6u) << "the window closed after the failed save";
    EXPECT_EQ(m_boxes.Boxes()[0].caption, L"Error SQLite.[]");
    EXPECT_EQ(m_boxes.Boxes()[3].caption, L"Error SQLite.[]");
    // The file still has the old text: neither failed save wrote a part of the change.
    EXPECT_EQ(Single(locker, L"SELECT value FROM ParamsValue WHERE param_id = 'p_site_name'"), L"Склад №1");
}

// Another program saves the project after the working copy was made (here a connection of
// its own renames a type, as a second loader window would): "Сохранить" asks, and each
// answer does what it says; the working copy keeps its change whatever the answer.
TEST_F(KorvanetDlgTest, SavingOverAProjectAnotherProgramChangedAsksAndEachAnswerDoesWhatItSays)
{
    const std::wstring question =
        L"Файл конфигурации был изменен другой программой после того, как вы начали с ним работу:\n" +
        m_projectPath +
        L"\n\nДа - записать ваши изменения поверх него (изменения другой программы будут потеряны).\n"
        L"Нет - сохранить ваши изменения под другим именем (\"Сохранить как\").\n"
        L"Отмена - не сохранять; ваши изменения остаются в конфигураторе.";
    const std::wstring otherPath = m_folder.File(L"other.kvc");
    const struct {
        const char* name;
        int menuCommand;
        std::vector<int> answers;  // the close questions first, then the one about the file
        bool windowCloses;
        const wchar_t* siteInProject;  // our change
        const wchar_t* typeInProject;  // the other program's change
        bool savedAsOther;
    } cases[] = {
        {"overwrite", ID_KORVANET_SAVE, {IDYES}, false, L"Наш склад", L"Отгрузка", false},
        {"cancel", ID_KORVANET_SAVE, {IDCANCEL}, false, L"Склад №1", L"Возврат", false},
        {"save as", ID_KORVANET_SAVE, {IDNO}, false, L"Склад №1", L"Возврат", true},
        {"close, cancel", ID_KORVANET_CLOSE, {IDYES, IDYES, IDCANCEL}, false, L"Склад №1", L"Возврат", false},
        {"close, overwrite", ID_KORVANET_CLOSE, {IDYES, IDYES, IDYES}, true, L"Наш склад", L"Отгрузка", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::DeleteFileW(otherPath.c_str());
        // Opening the project again makes a new working copy and drops what the last case left
        // unsaved. The paths are set again too, since the "save as" case moves the project to
        // other.kvc.
        ASSERT_TRUE(m_project.OpenProject(m_projectPath));
        SetProjectPaths(m_projectPath);
        Work().Exec(L"UPDATE ParamsValue SET value = 'Наш склад' WHERE param_id = 'p_site_name'");
        m_project.SetModified();
        {
            // The change has to come after OpenProject: a file changed before it would simply be
            // part of the working copy, and there would be no question.
            CSQLiteConnection other(L"sqlite_dll.dll");
            other.OpenConnection(m_projectPath);
            other.Exec(L"UPDATE ParamsValue SET value = 'Возврат' WHERE value = 'Отгрузка'");
            other.CloseConnection();
        }
        if (c.savedAsOther)
            ChooseFile(otherPath);
        // Cleared, so that the number of boxes can be compared directly with the number of
        // answers.
        m_boxes.Clear();
        for (int answer : c.answers)
            m_boxes.QueueAnswer(answer);
        const INT_PTR result = Run([&](CKorvanetDlg& d) {
            Command(d, c.menuCommand);
            Pump(d);
            if (!c.windowCloses)
                d.EndDialog(IDABORT);
        });
        EXPECT_EQ(result, c.windowCloses ? IDCANCEL : IDABORT);
        ASSERT_EQ(m_boxes.Boxes().size(), c.answers.size());
        EXPECT_EQ(LastBox().text, question);
        EXPECT_EQ(LastBox().caption, L"Внимание!");
        // The third button, cancel, is the default, so an Enter pressed without reading loses
        // nobody's changes.
        EXPECT_EQ(LastBox().flags, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3));

        CSQLiteConnection file(L"sqlite_dll.dll");
        file.OpenConnection(m_projectPath);
        EXPECT_EQ(Single(file, L"SELECT value FROM ParamsValue WHERE param_id = 'p_site_name'"), c.siteInProject);
        // Exactly one of the two names is in the file: "Отгрузка" after an overwrite, since the
        // whole working copy replaces the other program's change, and "Возврат" when the project
        // file was left alone.
        EXPECT_EQ(Single(file, L"SELECT count(*) FROM ParamsValue WHERE value = '" + std::wstring(c.typeInProject) +
                                   L"'"),
                  L"1");
        file.CloseConnection();
        EXPECT_EQ(Single(Work(), L"SELECT value FROM ParamsValue WHERE param_id = 'p_site_name'"), L"Наш склад");
        EXPECT_EQ(Single(Work(), L"SELECT count(*) FROM ParamsValue WHERE value = 'Отгрузка'"), L"1");
        // Our change was written if it reached the project or the file chosen in "save as"; then
        // the flag must be cleared, and in the other cases it must stay set.
        const bool saved = std::wstring(c.siteInProject) == L"Наш склад" || c.savedAsOther;
        EXPECT_EQ(m_project.IsModified(), !saved);
        // After "save as" the work goes on in the new file, and the old project keeps the other
        // program's version.
        EXPECT_EQ(m_project.ProjectPath(), c.savedAsOther ? otherPath : m_projectPath);
        if (c.savedAsOther) {
            CSQLiteConnection copy(L"sqlite_dll.dll");
            copy.OpenConnection(otherPath);
            EXPECT_EQ(Single(copy, L"SELECT value FROM ParamsValue WHERE param_id = 'p_site_name'"), L"Наш склад");
            EXPECT_EQ(Single(copy, L"SELECT count(*) FROM ParamsValue WHERE value = 'Отгрузка'"), L"1");
            copy.CloseConnection();
        }
        // Saved once more with nothing changed outside: no question.
        if (saved) {
            m_boxes.Clear();
            // A save must also take note of the file's new state. Otherwise the program would take
            // its own writing for a change from outside and ask again.
            EXPECT_TRUE(OnSaveProject(m_project, nullptr));
            EXPECT_TRUE(m_boxes.Boxes().empty());
        }
        // The other program's change is back in the project for the next case.
        CSQLiteConnection reset(L"sqlite_dll.dll");
        // Whichever file state the case left, both values end as the set-up made them: the type is
        // renamed back where the other program's change survived, and the site name is put back
        // where ours was written.
        reset.OpenConnection(m_projectPath);
        reset.Exec(L"UPDATE ParamsValue SET value = 'Отгрузка' WHERE value = 'Возврат'");
        reset.Exec(L"UPDATE ParamsValue SET value = 'Склад №1' WHERE param_id = 'p_site_name'");
        reset.CloseConnection();
    }
}

TEST_F(KorvanetDlgTest, WithoutACurrentProjectEveryCommandSaysSo)
{
    Run([&](CKorvanetDlg& d) {
        // Cleared while the window is open, so the commands themselves have to check for a
        // project; a check made once at the opening would not notice.
        Paths().projectPath.clear();
        for (int button : {IDC_KORVANET_ADD, IDC_KORVANET_COPY, IDC_KORVANET_DELETE, IDC_KORVANET_UP, IDC_KORVANET_DOWN,
                           IDC_KORVANET_DEFAULTS})
            Click(d, button);
        for (int command : {ID_KORVANET_SAVE, ID_KORVANET_SAVE_AS})
            Command(d, command);
        d.EndDialog(IDABORT);
    });
    // Six buttons and two menu commands with one box each. The message comes before anything else,
    // so no name is asked for and no confirmation is shown.
    ASSERT_EQ(m_boxes.Boxes().size(), 8u);
    for (const auto& box : m_boxes.Boxes()) {
        EXPECT_EQ(box.text, L"Не открыта конфигурация!");
        EXPECT_EQ(box.caption, L"Ошибка!");
    }
    EXPECT_TRUE(m_inputs.empty());
}

TEST_F(KorvanetDlgTest, WithoutTheSqliteLibraryTheWindowEndsWithThree)
{
    // A project of its own with a library name that cannot be loaded; m_project from the set-up
    // has its library already.
    CConfigProject withoutLibrary(L"no_such_sqlite.dll");
    CKorvanetDlg dialog(withoutLibrary);
    // Ends the window should it open after all, as DoModal would otherwise wait for a person.
    ModalScript guard([&] { dialog.EndDialog(IDABORT); }, 5000);
    EXPECT_EQ(dialog.DoModal(), 3);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(LastBox().text, L"SQLite: Неудачная инициализация библиотеки!\n\nПриложение будет закрыто!");
    EXPECT_EQ(LastBox().flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
}

// The window as the operator sees it: a type opened with its pages, and the list showing
// every kind of value (a path parameter is added to the page in this test's template).
TEST_F(KorvanetDlgTest, Screenshots)
{
    m_project.TemplateConnection().Exec(
        L"INSERT INTO listparams_options VALUES('Папка программы', 'path', '', '\\Application\\Pelvor', "
        L"'Папка программы сбора данных на терминале.', 'p_path_program')");
    Run([&](CKorvanetDlg& d) {
        TreeView_Expand(Tree(d), Find(Tree(d), L"Приёмка (1)"), TVE_EXPAND);
        // "Запросы" is looked up below its type, because the other type has a page of that name
        // too.
        TreeView_Expand(Tree(d), Find(Tree(d), L"Запросы", Find(Tree(d), L"Приёмка (1)")), TVE_EXPAND);
        SelectPage(d, L"Подтверждения", L"Приёмка (1)");
        testing_support::SaveScreenshot(d, L"configurator-type-pages");
        EXPECT_EQ(testing_support::LayoutProblems(d), std::vector<std::wstring>{});

        SelectPage(d, L"Общие настройки");
        // The parameter added to the template makes the sixth row, index 5, which the next click
        // opens.
        EXPECT_EQ(ListView_GetItemCount(List(d)), 6);
        ClickRow(d, 5);
        EXPECT_NE(Editor(d, IDC_INPLACE_BUTTON), nullptr);
        testing_support::SaveScreenshot(d, L"configurator-kinds");
        EXPECT_EQ(testing_support::LayoutProblems(d), std::vector<std::wstring>{});
        ::SetFocus(Tree(d));
        // Lets the path button close before another row is clicked, so that the next picture shows
        // one editor.
        Pump(d);
        ClickRow(d, 4);
        testing_support::SaveScreenshot(d, L"configurator-multiline");
        EXPECT_EQ(testing_support::LayoutProblems(d), std::vector<std::wstring>{});
        d.EndDialog(IDABORT);
    });
}

// "Справка" offers "Руководство оператора" before "О конфигураторе"; it asks the shell to
// open the guide in the program folder, and without the file it says so and asks nothing.
TEST_F(KorvanetDlgTest, OperatorGuideFromTheHelpMenu)
{
    const std::wstring guide = m_folder.File(L"dravlink-guide.html");
    for (const bool fileThere : {true, false}) {
        ::DeleteFileW(guide.c_str());
        if (fileThere)
            std::ofstream(guide.c_str()) << "<html></html>";
        std::vector<std::wstring> opened;
        // The opener is set for the whole program and writes to the local "opened". It is taken
        // out again right after Run, before that variable goes out of scope.
        SetShellOpener([&](const std::wstring& path) {
            opened.push_back(path);
            return true;
        });
        const size_t boxes = m_boxes.Boxes().size();
        Run([&](CKorvanetDlg& d) {
            const HMENU help = ::GetSubMenu(::GetMenu(d), testing_support::FindMenuItem(::GetMenu(d), L"Справка"));
            ASSERT_NE(help, nullptr);
            const int position = testing_support::FindMenuItem(help, L"Руководство оператора");
            ASSERT_EQ(position, 0);
            EXPECT_EQ(testing_support::MenuItemText(help, 2), L"О конфигураторе");
            // The command id is read from the menu item found by its text, so the test also covers
            // that the item is tied to the right command.
            Command(d, static_cast<int>(::GetMenuItemID(help, position)));
            d.EndDialog(IDABORT);
        });
        SetShellOpener(nullptr);
        if (fileThere) {
            EXPECT_EQ(opened, std::vector<std::wstring>{guide});
            EXPECT_EQ(m_boxes.Boxes().size(), boxes);
        } else {
            EXPECT_TRUE(opened.empty());
            ASSERT_EQ(m_boxes.Boxes().size(), boxes + 1);
            EXPECT_EQ(LastBox().text, L"Руководство оператора не найдено:\n" + guide);
            EXPECT_EQ(LastBox().caption, L"Ошибка!");
        }
    }
}

// The "Справка" menu open under its title, for the guide.
TEST_F(KorvanetDlgTest, HelpMenuScreenshot)
{
    bool saved = false;
    Run([&](CKorvanetDlg& d) {
        const HMENU bar = ::GetMenu(d);
        const int helpPosition = testing_support::FindMenuItem(bar, L"Справка");
        RECT title{};
        // The rectangle is in screen coordinates, as TrackPopupMenu expects, so the menu opens
        // directly below its title.
        ASSERT_TRUE(::GetMenuItemRect(d, bar, static_cast<UINT>(helpPosition), &title));
        // Set up before TrackPopupMenu, which returns only when the menu has closed. The script
        // runs inside the menu's own message loop, takes the picture and closes the menu with
        // EndMenu.
        ModalScript capture([&] {
            saved = testing_support::SaveScreenshotWithMenu(d, L"configurator-help-menu");
            ::EndMenu();
        }, 300);
        ::HiliteMenuItem(d, bar, static_cast<UINT>(helpPosition), MF_BYPOSITION | MF_HILITE);
        ::TrackPopupMenu(::GetSubMenu(bar, helpPosition), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, title.left,
                         title.bottom, 0, d, nullptr);
        d.EndDialog(IDABORT);
    });
    // Stays false if the script never ran or the picture could not be written.
    EXPECT_TRUE(saved);
}

}  // namespace
