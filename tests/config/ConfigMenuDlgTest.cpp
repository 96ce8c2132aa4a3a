// The terminal menu dialogs driven by messages on a new project: moves, separators,
// point 8's target, renaming, "Отмена", and the project rows each leaves behind.
#include "ModalScript.h"
#include "Layout.h"
#include "Screenshot.h"
#include "settings/Paths.h"
#include "config/ConfigMenuDlg.h"
#include "resource.h"
#include "sqlite/SQLiteStatement.h"
#include "tests/config/ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace SQLite3;
using testing_support::ModalScript;
using testsupport::Query;

namespace {

using Line = std::pair<std::wstring, int>;  // text, point_id
using Lines = std::vector<Line>;

// Separators share point_id 0 and this text. The one in the available list is a source that stays
// there however often it is added.
const Line kSeparator{L"-----------------", 0};

// In menu order. Point 9 is missing because a new project leaves it in the available list, so
// point 10 stands at index 8.
const Lines kNewMenu = {{L"Операции", 1}, {L"Исполнители", 2}, {L"Адреса", 3},    {L"Документы", 4},
                        {L"Товары", 5},   {L"Журнал", 6},      {L"Информация", 7}, {L"Настройки", 8},
                        {L"Отчет факт/план", 10}};

// Reads a list box as it stands on the screen, with the point_id taken from the item data. The
// buffer has one extra place for the terminating zero, which LB_GETTEXT writes but does not count,
// and the resize cuts it off: "Адреса" takes 7 places and ends with 6. The extra place also keeps
// &text[0] valid for an empty name.
Lines ListLines(HWND list)
{
    Lines lines;
    for (LRESULT i = 0; i < ::SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) {
        std::wstring text(static_cast<size_t>(::SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
        text.resize(static_cast<size_t>(::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&text[0]))));
        lines.push_back({text, static_cast<int>(::SendMessageW(list, LB_GETITEMDATA, i, 0))});
    }
    return lines;
}

// Gives a test its own new project and the font the dialogs need. Message boxes are not answered
// by hand: m_boxes records them and takes answers queued beforehand.
class ConfigMenuDlgTest : public testsupport::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        CreateCurrentProject(m_project, L"shop.kvc");
        HDC screen = ::GetDC(nullptr);
        // A negative height asks for a character height, here 10 points in pixels: at 96 dpi 10 *
        // 96 / 72 is rounded to 13, giving -13.
        m_font = ::CreateFontW(-::MulDiv(10, ::GetDeviceCaps(screen, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE,
                               FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
        ::ReleaseDC(nullptr, screen);
    }

    void TearDown() override
    {
        ::DeleteObject(m_font);
        // The base fixture is set up before the project is created and is torn down last.
        ProgramFolderTest::TearDown();
    }

    // Runs the menu dialog; the script drives it and must end it.
    INT_PTR Run(const std::function<void(CConfigMenuDlg&)>& script)
    {
        CConfigMenuDlg dialog(m_project, m_font);
        // The script has to be in place before DoModal, which returns only after the dialog has
        // ended. It uses the dialog by reference, and both live until this function returns. The
        // result is the button that ended the dialog, such as IDCANCEL.
        ModalScript run([&] { script(dialog); });
        return dialog.DoModal();
    }

    static HWND Available(const CConfigMenuDlg& d) { return d.GetDlgItem(IDC_CONFIG_MENU_AVAILABLE); }
    static HWND Menu(const CConfigMenuDlg& d) { return d.GetDlgItem(IDC_CONFIG_MENU_MENU); }
    // The click is sent, not posted, so its handler has finished when this returns and the lists
    // can be read on the next line. When the handler opens another modal dialog, the call returns
    // after that dialog has closed.
    static void Click(HWND dialog, int id) { ::SendMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
    // LB_SETCURSEL sends the parent no selection notice, so a test that uses it relies on the
    // dialog asking the list for its selection when a button is pressed.
    static void Select(HWND list, int index) { ::SendMessageW(list, LB_SETCURSEL, index, 0); }
    static int Selection(HWND list) { return static_cast<int>(::SendMessageW(list, LB_GETCURSEL, 0, 0)); }

    // m_mainmenu as (id, name, target) rows.
    std::vector<std::vector<std::wstring>> MenuRows()
    {
        // The rows keep the order of the table, which the tests compare with the order on the
        // screen.
        return Query(m_project.WorkConnection(), L"SELECT id, name, target FROM m_mainmenu").rows;
    }

    // A point without a row gives "<no row>", which keeps it apart from a point stored with an
    // empty name.
    std::wstring ChoiceName(int pointId)
    {
        return testsupport::Single(m_project.WorkConnection(),
                                   L"SELECT point_name FROM ChoiceNames WHERE point_id = " + std::to_wstring(pointId));
    }

    CConfigProject m_project;
    HFONT m_font = nullptr;
};

TEST_F(ConfigMenuDlgTest, NewProjectShowsPointNineAvailableAndTheDefaultMenu)
{
    // The lists are copied while the dialog is open, because its windows are gone once Run
    // returns.
    Lines available;
    Lines menu;
    Run([&](CConfigMenuDlg& d) {
        available = ListLines(Available(d));
        menu = ListLines(Menu(d));
        // Lets the dialog paint itself before the picture is taken.
        testing_support::PumpMessages(100);
        testing_support::SaveScreenshot(d, L"config-menu");
        EXPECT_EQ(testing_support::LayoutProblems(d), std::vector<std::wstring>{});
        Click(d, IDOK);
    });
    EXPECT_EQ(available, (Lines{kSeparator, {L"Удаление шк", 9}}));
    EXPECT_EQ(menu, kNewMenu);
    // Nothing moved: "Сохранить" stores nothing.
    EXPECT_FALSE(m_project.IsModified());
}

TEST_F(ConfigMenuDlgTest, SeparatorAddedTwiceGivesTwoSeparatorRows)
{
    Lines available;
    Run([&](CConfigMenuDlg& d) {
        for (int i = 0; i < 2; ++i) {
            // Index 0 is the separator on both passes, since adding it does not take it out of the
            // list.
            Select(Available(d), 0);
            Click(d, IDC_CONFIG_MENU_ADD);
        }
        available = ListLines(Available(d));
        Click(d, IDOK);
    });
    EXPECT_EQ(available, (Lines{kSeparator, {L"Удаление шк", 9}}));
    const auto rows = MenuRows();
    // The nine default rows come first, so the two separators are rows 9 and 10.
    ASSERT_EQ(rows.size(), 11u);
    for (size_t i : {9u, 10u})
        EXPECT_EQ(rows[i], (std::vector<std::wstring>{L"0", L"-----------------", L""}));
    EXPECT_TRUE(m_project.IsModified());
}

TEST_F(ConfigMenuDlgTest, AllInThenAllOutLeavesAnEmptyMenu)
{
    Lines afterAllIn;
    Lines menuAfterAllIn;
    Lines afterAllOut;
    Lines menuAfterAllOut;
    Run([&](CConfigMenuDlg& d) {
        Click(d, IDC_CONFIG_MENU_ADD_ALL);
        afterAllIn = ListLines(Available(d));
        menuAfterAllIn = ListLines(Menu(d));
        Click(d, IDC_CONFIG_MENU_REMOVE_ALL);
        afterAllOut = ListLines(Available(d));
        menuAfterAllOut = ListLines(Menu(d));
        Click(d, IDOK);
    });
    // Adding all appends the available lines in their order, a copy of the separator among them,
    // which makes 9 + 2 = 11 menu lines. The separator itself stays behind.
    Lines allIn = kNewMenu;
    allIn.push_back(kSeparator);
    allIn.push_back({L"Удаление шк", 9});
    EXPECT_EQ(afterAllIn, Lines{kSeparator});
    EXPECT_EQ(menuAfterAllIn, allIn);
    // Points return in menu order behind the separator. The separator line from the menu is
    // dropped and does not become a second one: 11 lines come out and 10 of them are added to the
    // one that stayed.
    Lines allOut{kSeparator};
    allOut.insert(allOut.end(), kNewMenu.begin(), kNewMenu.end());
    allOut.push_back({L"Удаление шк", 9});
    EXPECT_EQ(afterAllOut, allOut);
    EXPECT_TRUE(menuAfterAllOut.empty());
    EXPECT_TRUE(MenuRows().empty());
}

TEST_F(ConfigMenuDlgTest, SettingsPointKeepsItsTargetWhereverItStands)
{
    const struct {
        const char* name;
        std::function<void(HWND)> move;  // given the dialog
        std::vector<std::wstring> ids;
        int selectedAfter;
    } cases[] = {
        {"moved to the top",
         [](HWND d) {
             // Point 8 starts at index 7, so seven moves bring it to the top and the eighth has to
             // change nothing.
             Select(::GetDlgItem(d, IDC_CONFIG_MENU_MENU), 7);
             for (int i = 0; i < 8; ++i)
                 Click(d, IDC_CONFIG_MENU_UP);
         },
         {L"8", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"10"}, 0},
        {"moved to the bottom",
         [](HWND d) {
             // One move reaches the last index, 8. The other two must leave the point there, still
             // selected.
             Select(::GetDlgItem(d, IDC_CONFIG_MENU_MENU), 7);
             for (int i = 0; i < 3; ++i)
                 Click(d, IDC_CONFIG_MENU_DOWN);
         },
         {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"10", L"8"}, 8},
        {"taken out and added again",
         [](HWND d) {
             Select(::GetDlgItem(d, IDC_CONFIG_MENU_MENU), 7);
             Click(d, IDC_CONFIG_MENU_REMOVE);
             // A removed point goes to the end of the available list: the separator is at 0, point
             // 9 at 1 and point 8 at 2. After it has been added again, the menu has no selection,
             // hence LB_ERR.
             Select(::GetDlgItem(d, IDC_CONFIG_MENU_AVAILABLE), 2);
             Click(d, IDC_CONFIG_MENU_ADD);
         },
         {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"10", L"8"}, LB_ERR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The project is shared by the cases and each one stores its own order, so the default
        // rows are put back first.
        m_project.WorkConnection().Exec(L"DELETE FROM m_mainmenu");
        m_project.WorkConnection().Exec(L"INSERT INTO m_mainmenu VALUES (1, 'Операции', ''), (2, 'Исполнители', ''),"
                                        L" (3, 'Адреса', ''), (4, 'Документы', ''), (5, 'Товары', ''),"
                                        L" (6, 'Журнал', ''), (7, 'Информация', ''), (8, 'Настройки', 'm_configmenu'),"
                                        L" (10, 'Отчет факт/план', '')");
        // Neither an index nor LB_ERR, which is -1, so a script that did not get as far as reading
        // the selection cannot match any case.
        int selection = -2;
        Run([&](CConfigMenuDlg& d) {
            c.move(d);
            selection = Selection(Menu(d));
            Click(d, IDOK);
        });
        std::vector<std::wstring> ids;
        for (const auto& row : MenuRows()) {
            ids.push_back(row[0]);
            // The target belongs to point 8 and not to a position: it is stored again wherever the
            // point ends up, and the other rows keep an empty one.
            EXPECT_EQ(row[2], row[0] == L"8" ? L"m_configmenu" : L"");
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(selection, c.selectedAfter);
    }
}

TEST_F(ConfigMenuDlgTest, MovesThatCannotBeMadeChangeNothing)
{
    Lines available;
    Lines menu;
    Run([&](CConfigMenuDlg& d) {
        // Nothing selected in either list.
        for (int id : {IDC_CONFIG_MENU_ADD, IDC_CONFIG_MENU_REMOVE, IDC_CONFIG_MENU_UP, IDC_CONFIG_MENU_DOWN})
            Click(d, id);
        // The two ends of the nine lines: the first cannot go up and the last, at index 8, cannot
        // go down.
        Select(Menu(d), 0);
        Click(d, IDC_CONFIG_MENU_UP);
        Select(Menu(d), 8);
        Click(d, IDC_CONFIG_MENU_DOWN);
        available = ListLines(Available(d));
        menu = ListLines(Menu(d));
        Click(d, IDOK);
    });
    EXPECT_EQ(available, (Lines{kSeparator, {L"Удаление шк", 9}}));
    EXPECT_EQ(menu, kNewMenu);
    // IDOK was pressed, but as no move took effect, nothing was stored and the project stays
    // unmodified.
    EXPECT_FALSE(m_project.IsModified());
}

TEST_F(ConfigMenuDlgTest, CancelAfterMovesStoresNothing)
{
    const auto before = MenuRows();
    const INT_PTR result = Run([&](CConfigMenuDlg& d) {
        Click(d, IDC_CONFIG_MENU_REMOVE_ALL);
        // After this the dialog holds a single separator, so a menu stored by mistake would differ
        // clearly from the rows read before.
        Select(Available(d), 0);
        Click(d, IDC_CONFIG_MENU_ADD);
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(MenuRows(), before);
    EXPECT_FALSE(m_project.IsModified());
}

TEST_F(ConfigMenuDlgTest, RenamedPointsShowInBothListsAndAreStoredInBothTables)
{
    // Longer than the 64-character buffers used below. It must come through the edit, the list and
    // both tables uncut.
    const std::wstring longName(300, L'Щ');
    Lines available;
    Lines menu;
    std::vector<std::wstring> shownNames;
    std::pair<DWORD, DWORD> selectionAfterClick{};
    Run([&](CConfigMenuDlg& d) {
        // Point 2 leaves the menu first, so that one renamed point is in each list.
        Select(Menu(d), 1);
        Click(d, IDC_CONFIG_MENU_REMOVE);
        // This script must exist before the rename button is clicked, because that click does not
        // return until the names dialog has closed. It finds the dialog by its title.
        ModalScript names([&] {
            HWND names = ::FindWindowW(nullptr, L"Редактирование");
            ASSERT_NE(names, nullptr);
            for (int id : {IDC_CONFIG_ALIAS_OPERATIONS, IDC_CONFIG_ALIAS_EMPLOYEES, IDC_CONFIG_ALIAS_ADDRESSES,
                           IDC_CONFIG_ALIAS_DOCUMENTS, IDC_CONFIG_ALIAS_WARES}) {
                wchar_t text[64] = {};
                ::GetDlgItemTextW(names, id, text, 64);
                shownNames.push_back(text);
            }
            // A click into an edit selects all of its text.
            HWND edit = ::GetDlgItem(names, IDC_CONFIG_ALIAS_ADDRESSES);
            ::SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
            ::SendMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(20, 5));
            testing_support::PumpMessages(100);
            DWORD start = 0;
            DWORD end = 0;
            ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            selectionAfterClick = {start, end};
            testing_support::SaveScreenshot(names, L"config-menu-names");
            EXPECT_EQ(testing_support::LayoutProblems(names), std::vector<std::wstring>{});

            ::SetDlgItemTextW(names, IDC_CONFIG_ALIAS_EMPLOYEES, L"Сотрудники 'смена'; №2");
            ::SetDlgItemTextW(names, IDC_CONFIG_ALIAS_ADDRESSES, L"Ячейки");
            ::SetDlgItemTextW(names, IDC_CONFIG_ALIAS_DOCUMENTS, L"");
            ::SetDlgItemTextW(names, IDC_CONFIG_ALIAS_WARES, longName.c_str());
            Click(names, IDOK);
        });
        Click(d, IDC_CONFIG_MENU_RENAME);
        available = ListLines(Available(d));
        menu = ListLines(Menu(d));
        Click(d, IDCANCEL);
    });

    // The question about storing the menu is the one box shown. No answer was queued and the names
    // dialog still opened, so the default answer works as OK.
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text,
              L"Для редактирования имен нужно подтвердить составленное меню.\nСохранить новое меню?");
    EXPECT_EQ(m_boxes.Boxes()[0].caption, L"Внимание!");
    EXPECT_EQ(m_boxes.Boxes()[0].flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(shownNames,
              (std::vector<std::wstring>{L"Операции", L"Исполнители", L"Адреса", L"Документы", L"Товары"}));
    // "Адреса" has six characters, so a full selection runs from 0 to 6.
    EXPECT_EQ(selectionAfterClick, std::make_pair(DWORD{0}, DWORD{6}));

    // Point 2 stands before point 9, although a removed point is first put at the end. The lists
    // have thus been filled again after the renaming.
    EXPECT_EQ(available, (Lines{kSeparator, {L"Сотрудники 'смена'; №2", 2}, {L"Удаление шк", 9}}));
    // An empty name remains an empty line and is not replaced by the point's default name.
    EXPECT_EQ(menu, (Lines{{L"Операции", 1}, {L"Ячейки", 3}, {L"", 4}, {longName, 5}, {L"Журнал", 6},
                           {L"Информация", 7}, {L"Настройки", 8}, {L"Отчет факт/план", 10}}));
    // The apostrophes and the semicolon must be stored as plain characters and not act as part of
    // an SQL statement.
    EXPECT_EQ(ChoiceName(2), L"Сотрудники 'смена'; №2");
    EXPECT_EQ(ChoiceName(4), L"");
    EXPECT_EQ(ChoiceName(5), longName);
    // Points 6 to 10 have no field and keep their names.
    for (const Line& point : Lines{{L"Журнал", 6}, {L"Информация", 7}, {L"Настройки", 8}, {L"Удаление шк", 9},
                                   {L"Отчет факт/план", 10}})
        EXPECT_EQ(ChoiceName(point.second), point.first);
    // "Отмена" after "Редакт." keeps what "Редакт." stored: the menu without point 2, new names.
    std::vector<std::wstring> names;
    for (const auto& row : MenuRows())
        names.push_back(row[1]);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Операции", L"Ячейки", L"", longName, L"Журнал", L"Информация",
                                                L"Настройки", L"Отчет факт/план"}));
    EXPECT_TRUE(m_project.IsModified());
}

TEST_F(ConfigMenuDlgTest, RenameQuestionCancelledOrNamesCancelledStoresNoName)
{
    // Without this row the dialog has no name to show for point 3, and the check for "<no row>"
    // below proves that cancelling does not create one.
    m_project.WorkConnection().Exec(L"DELETE FROM ChoiceNames WHERE point_id = '3'");
    const struct {
        const char* name;
        int answer;
        bool namesOpen;
    } cases[] = {{"question cancelled", IDCANCEL, false}, {"names cancelled", IDOK, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the check at the end shows what this run alone has
        // stored.
        m_project.SetModified(false);
        m_boxes.QueueAnswer(c.answer);
        bool namesOpened = false;
        // Remains in place when the names dialog does not open, which differs from the empty edit
        // expected when it does.
        std::wstring pointThree = L"<not shown>";
        Run([&](CConfigMenuDlg& d) {
            ModalScript names([&] {
                HWND names = ::FindWindowW(nullptr, L"Редактирование");
                namesOpened = names != nullptr;
                // With the question cancelled there is no window to drive, so the script leaves
                // without touching anything.
                if (!namesOpened)
                    return;
                wchar_t text[64] = L"?";
                ::GetDlgItemTextW(names, IDC_CONFIG_ALIAS_ADDRESSES, text, 64);
                pointThree = text;
                ::SetDlgItemTextW(names, IDC_CONFIG_ALIAS_OPERATIONS, L"Не сохранится");
                Click(names, IDCANCEL);
            });
            Click(d, IDC_CONFIG_MENU_RENAME);
            // Gives the names script time to run even when the question was cancelled and no
            // second dialog opened.
            testing_support::PumpMessages(100);
            Click(d, IDCANCEL);
        });
        EXPECT_EQ(namesOpened, c.namesOpen);
        // A point without its ChoiceNames row shows an empty edit.
        EXPECT_EQ(pointThree, c.namesOpen ? L"" : L"<not shown>");
        EXPECT_EQ(ChoiceName(1), L"Операции");
        EXPECT_EQ(ChoiceName(3), L"<no row>");
        // The question's OK stores the arrangement; its Cancel stores nothing.
        EXPECT_EQ(m_project.IsModified(), c.namesOpen);
    }
}

// The names go in together: when one cannot be stored, none is, in either table, and the
// dialog stays open with what was typed.
TEST_F(ConfigMenuDlgTest, NamesThatCannotAllBeStoredStoreNone)
{
    // Makes the database refuse the name of point 4. It lies between the other points, so names
    // stored before or after the refusal would show up as changed.
    m_project.WorkConnection().Exec(L"CREATE TRIGGER refuse_four BEFORE UPDATE ON ChoiceNames "
                                    L"WHEN NEW.point_id = '4' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const auto menuBefore = MenuRows();
    bool openAfterOk = false;
    std::wstring typed;
    Run([&](CConfigMenuDlg& d) {
        ModalScript names([&] {
            HWND names = ::FindWindowW(nullptr, L"Редактирование");
            ASSERT_NE(names, nullptr);
            // Gives the five edits the texts "Пункт 1" to "Пункт 5", none of which equals a
            // default name.
            int n = 0;
            for (int id : {IDC_CONFIG_ALIAS_OPERATIONS, IDC_CONFIG_ALIAS_EMPLOYEES, IDC_CONFIG_ALIAS_ADDRESSES,
                           IDC_CONFIG_ALIAS_DOCUMENTS, IDC_CONFIG_ALIAS_WARES})
                ::SetDlgItemTextW(names, id, (L"Пункт " + std::to_wstring(++n)).c_str());
            Click(names, IDOK);
            // A dialog that was about to close gets the time to do so, which makes the visibility
            // check below meaningful.
            testing_support::PumpMessages(50);
            openAfterOk = ::IsWindowVisible(names) != FALSE;
            wchar_t text[64] = {};
            ::GetDlgItemTextW(names, IDC_CONFIG_ALIAS_OPERATIONS, text, 64);
            typed = text;
            Click(names, IDCANCEL);
        });
        Click(d, IDC_CONFIG_MENU_RENAME);
        Click(d, IDCANCEL);
    });
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(typed, L"Пункт 1");
    // The first box is the question about storing the menu, the second the database error.
    ASSERT_EQ(m_boxes.Boxes().size(), 2u);
    EXPECT_EQ(m_boxes.Boxes()[1].caption, L"Error SQLite.[]");
    const Lines defaults = {{L"Операции", 1}, {L"Исполнители", 2}, {L"Адреса", 3}, {L"Документы", 4}, {L"Товары", 5}};
    for (const Line& point : defaults)
        EXPECT_EQ(ChoiceName(point.second), point.first);
    EXPECT_EQ(MenuRows(), menuBefore);
}

TEST_F(ConfigMenuDlgTest, OddMenuRowsAreShownAndKeptWhenTheMenuIsStored)
{
    m_project.WorkConnection().Exec(L"DELETE FROM m_mainmenu");
    // Without their ChoiceNames rows, point 4 shows its stored name, point 7 its default one.
    m_project.WorkConnection().Exec(L"DELETE FROM ChoiceNames WHERE point_id IN ('4', '7')");
    // The rows hold a point twice, an unknown id with a target of its own and a separator with a
    // different text, in an order that a new project does not have.
    m_project.WorkConnection().Exec(L"INSERT INTO m_mainmenu VALUES (3, 'Адреса', ''), (42, 'Чужой пункт', 'x'),"
                                    L" (3, 'Адреса', ''), (4, 'Старое имя', ''), (0, 'что угодно', '')");
    Lines available;
    Lines menu;
    Run([&](CConfigMenuDlg& d) {
        available = ListLines(Available(d));
        menu = ListLines(Menu(d));
        // Moving the separator at index 4 up is the change that makes IDOK store the menu. Without
        // a move the table would be left alone.
        Select(Menu(d), 4);
        Click(d, IDC_CONFIG_MENU_UP);
        Click(d, IDOK);
    });
    // Points 3 and 4 are missing because the menu holds them. The unknown point 42 does not appear
    // here either.
    EXPECT_EQ(available, (Lines{kSeparator, {L"Операции", 1}, {L"Исполнители", 2}, {L"Товары", 5},
                                {L"Информация", 7}, {L"Настройки", 8}, {L"Журнал", 6}, {L"Удаление шк", 9},
                                {L"Отчет факт/план", 10}}));
    EXPECT_EQ(menu, (Lines{{L"Адреса", 3}, {L"Чужой пункт", 42}, {L"Адреса", 3}, {L"Старое имя", 4}, kSeparator}));
    // All rows are written anew from the list: the duplicate and the unknown point remain, the
    // separator gets its standard text and now stands before point 4, and the target 'x' of point
    // 42 becomes empty.
    EXPECT_EQ(MenuRows(), (std::vector<std::vector<std::wstring>>{{L"3", L"Адреса", L""},
                                                                  {L"42", L"Чужой пункт", L""},
                                                                  {L"3", L"Адреса", L""},
                                                                  {L"0", L"-----------------", L""},
                                                                  {L"4", L"Старое имя", L""}}));
}

TEST_F(ConfigMenuDlgTest, MenuThatCannotBeStoredStaysInTheTableAndOnScreen)
{
    // Point 10 is the last row of the default menu, so the refusal comes when other rows may
    // already be written. Equal rows afterwards mean that the whole store was undone.
    m_project.WorkConnection().Exec(L"CREATE TRIGGER refuse_ten BEFORE INSERT ON m_mainmenu WHEN NEW.id = 10 "
                                    L"BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const auto before = MenuRows();
    bool openAfterSave = false;
    Lines menu;
    const INT_PTR result = Run([&](CConfigMenuDlg& d) {
        Select(Menu(d), 0);
        // Puts point 2 first, so that there is a change to store. The list must still show it
        // after the failure.
        Click(d, IDC_CONFIG_MENU_DOWN);
        Click(d, IDOK);
        testing_support::PumpMessages(50);
        openAfterSave = ::IsWindowVisible(d) != FALSE;
        menu = ListLines(Menu(d));
        Click(d, IDCANCEL);
    });
    // The failed IDOK did not end the dialog, so the result comes from the later IDCANCEL.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(openAfterSave);
    EXPECT_EQ(menu.front().second, 2);
    EXPECT_EQ(MenuRows(), before);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].caption, L"Error SQLite.[]");
    EXPECT_FALSE(m_project.IsModified());
}

TEST_F(ConfigMenuDlgTest, MenuCommandWithoutAProjectShowsTheMessageOnly)
{
    // The command goes by the shared project path and not by the project object, which is still
    // open here. No script is running, so a dialog opened by mistake would have nothing to close
    // it.
    Paths().projectPath.clear();
    OnConfigMenu(m_project, m_font, nullptr);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, L"Не открыта конфигурация!");
    EXPECT_EQ(m_boxes.Boxes()[0].caption, L"Ошибка!");
    EXPECT_EQ(m_boxes.Boxes()[0].flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
}

}  // namespace
