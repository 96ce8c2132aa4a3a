/*
 * Checks the in-place list editors, the input dialog, the double-buffered controls and the picture
 * buttons by driving real windows with keys, focus changes and clicks. Most tests hand a script to
 * RunHost, which shows CHostDlg, runs the script inside its modal loop and then ends the dialog.
 * Scripts pump messages after their input so that its effects are complete before they look. An
 * editor may close on a key or on losing the focus, so scripts keep its window handle and ask
 * IsWindow about it. Results go into locals captured by reference and are mostly compared once the
 * dialog is gone.
 */
#include "DialogPump.h"
#include "ModalScript.h"
#include "Layout.h"
#include "Screenshot.h"
#include "controls/DoubleBufferListCtrl.h"
#include "controls/DoubleBufferTreeCtrl.h"
#include "controls/DravlinkListChildCombo.h"
#include "controls/DravlinkListChildEdit.h"
#include "controls/ListChildButton.h"
#include "controls/ListChildCombo.h"
#include "controls/ListChildEdit.h"
#include "controls/StdInputDlg.h"
#include "controls/UpDownButon4Tree.h"
#include "controls_test.h"
#include "framework/Dialog.h"
#include "framework/MessageMap.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using testing_support::PressKey;
using testing_support::TypeText;

// A dialog with a double-buffered list and tree and the two picture buttons, as the
// configurator puts them on its window.
class CHostDlg : public framework::CMapped<CHostDlg, framework::CDialog> {
public:
    CHostDlg() : CMapped(IDD_CONTROLS_HOST) {}

    static const framework::CMessageMap<CHostDlg>& GetMessageMap()
    {
        using Map = framework::CMessageMap<CHostDlg>;
        // Both buttons share one handler, which tells them apart by the id it receives.
        static const Map map{Map::Commands({IDC_HOST_UP, IDC_HOST_DOWN}, &CHostDlg::OnMove)};
        return map;
    }

    HWND List() const { return list.GetHandle(); }
    void Pump(DWORD ms = 60) const { testing_support::PumpLikeTheDialog(m_hWnd, ms); }
    // Moves the focus to another control of the host, then pumps, so that whatever the loss of
    // focus set off is finished before the caller looks at the editor.
    void MoveFocusAway() const
    {
        ::SetFocus(GetDlgItem(IDC_HOST_OTHER));
        Pump();
    }
    RECT CellRect(int row, int column) const
    {
        RECT rect{};
        // The message reads its request from the rectangle itself: top holds the column and left
        // the part wanted. Both are overwritten by the answer.
        rect.top = column;
        rect.left = LVIR_LABEL;
        ::SendMessageW(List(), LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
        return rect;
    }

    CDoubleBufferListCtrl list;
    CDoubleBufferTreeCtrl tree;
    CUpDownButon4Tree up, down;
    std::vector<UINT> moves;

protected:
    BOOL OnInitDialog() override
    {
        // Subclassing comes first because List() and the tree's GetHandle() have no window to
        // return before it, and the filling below goes through them.
        list.SubclassDlgItem(IDC_HOST_LIST, m_hWnd);
        tree.SubclassDlgItem(IDC_HOST_TREE, m_hWnd);
        up.Attach(m_hWnd, IDC_HOST_UP, CUpDownButon4Tree::Direction::Up);
        down.Attach(m_hWnd, IDC_HOST_DOWN, CUpDownButon4Tree::Direction::Down);
        ListView_SetExtendedListViewStyle(List(), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        const wchar_t* headings[] = {L"Параметр", L"Значение"};
        for (int i = 0; i < 2; ++i) {
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT | LVCF_WIDTH;
            column.cx = 120;
            column.pszText = const_cast<wchar_t*>(headings[i]);
            ListView_InsertColumn(List(), i, &column);
        }
        for (int row = 0; row < 4; ++row) {
            std::wstring text = L"Параметр " + std::to_wstring(row + 1);
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = row;
            item.pszText = text.data();
            ListView_InsertItem(List(), &item);
            // The text of column 1 can be set only once the row exists, so it follows the
            // insertion of the item.
            ListView_SetItemText(List(), row, 1, const_cast<wchar_t*>(L"значение"));
        }
        // The parent stays null from the initialisation, which makes the item a root of the tree.
        TVINSERTSTRUCTW insert{};
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = const_cast<wchar_t*>(L"Общие настройки");
        TreeView_InsertItem(tree.GetHandle(), &insert);
        return TRUE;
    }

private:
    void OnMove(UINT id) { moves.push_back(id); }
};

void RunHost(const std::function<void(CHostDlg&)>& script)
{
    CHostDlg host;
    // DoModal blocks until the dialog ends, so the script has to be in place before it is called.
    testing_support::ModalScript run([&] {
        script(host);
        host.EndDialog(IDCANCEL);  // also after a failed assertion
    });
    host.DoModal();
}

// ES_WANTRETURN lets Enter reach the multi-line edit; without it the dialog would take the key for
// its default button and the Enter cases would test nothing.
const DWORD kConfigEditStyle = ES_MULTILINE | ES_WANTRETURN;

// A commit that the configurator would make, recorded.
std::function<bool(const std::wstring&)> RecordInto(std::vector<std::wstring>& commits)
{
    // The recorder holds a reference to the vector, which must therefore outlive the editor. The
    // tests declare it outside RunHost for that reason.
    return [&commits](const std::wstring& text) {
        commits.push_back(text);
        return true;
    };
}

// How an editor ends in a case: a key, or the focus going elsewhere.
const UINT kFocusLoss = 0;

// Zero is no virtual-key code, so kFocusLoss can share one field of the case tables with real
// keys. Both branches pump before returning, so the caller may check at once whether the editor
// has closed.
void End(CHostDlg& host, HWND editor, UINT key)
{
    if (key == kFocusLoss) {
        host.MoveFocusAway();
    } else {
        PressKey(editor, key);
        host.Pump();
    }
}

TEST(ListChildEditTest, KeysByModeCommitOnceOrNotAtAll)
{
    struct Case {
        const char* name;
        int mode;
        const wchar_t* initial;
        const wchar_t* typed;
        UINT end;
        std::vector<std::wstring> commits;
    };
    // In the first case "a" and the Backspace are both dropped and "12" stays; a working Backspace
    // would have left "1". In the second, typing replaces the initial text: "7" followed by "-3"
    // commits "-3", not "7-3".
    const Case cases[] = {
        {"integer refuses letters and Backspace", CListChildEdit::kInteger, L"", L"12a\b", VK_RETURN, {L"12"}},
        {"integer takes a minus sign", CListChildEdit::kInteger, L"7", L"-3", VK_RETURN, {L"-3"}},
        {"text Enter commits the typed text", CListChildEdit::kText, L"старое", L"новое", VK_RETURN, {L"новое"}},
        {"text Enter without a change commits nothing", CListChildEdit::kText, L"старое", L"", VK_RETURN, {}},
        {"Escape after a change commits nothing", CListChildEdit::kText, L"старое", L"x", VK_ESCAPE, {}},
        {"focus loss after a change commits", CListChildEdit::kText, L"старое", L"x", kFocusLoss, {L"x"}},
        {"focus loss without a change commits nothing", CListChildEdit::kInteger, L"5", L"", kFocusLoss, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> commits;
        bool closed = false;
        RunHost([&](CHostDlg& host) {
            CListChildEdit* edit = CListChildEdit::Create(host.List(), host.CellRect(1, 1), kConfigEditStyle,
                                                          IDC_INPLACE_EDIT, c.mode, c.initial, nullptr,
                                                          RecordInto(commits));
            // A failed assertion leaves just this lambda. RunHost still closes the dialog, and the
            // comparisons after it still run.
            ASSERT_NE(edit, nullptr);
            const HWND hwnd = edit->GetHandle();
            // The editor must hold the focus from the start, or there would be no focus to lose in
            // the cases that end that way.
            EXPECT_EQ(::GetFocus(), hwnd);
            TypeText(hwnd, c.typed);
            host.Pump();
            End(host, hwnd, c.end);
            // Asked while the host still lives: closing the host destroys its child windows, after
            // which the answer would be true for an editor that had stayed open too.
            closed = !::IsWindow(hwnd);
        });
        EXPECT_EQ(commits, c.commits) << c.name;
        EXPECT_TRUE(closed) << c.name;
    }
}

TEST(ListChildEditTest, EnterInMultiLineModeIsALineBreak)
{
    std::vector<std::wstring> commits;
    bool openAfterEnter = false;
    RunHost([&](CHostDlg& host) {
        // Three rows tall, as the configurator makes it: an edit without auto-scroll takes
        // no more lines than it shows.
        RECT rect = host.CellRect(0, 1);
        // The old bottom is still in place when the right side is computed. A row from 20 to 37 is
        // 17 tall, so the new bottom is 20 + 51 - 1 = 70.
        rect.bottom = rect.top + 3 * (rect.bottom - rect.top) - 1;
        CListChildEdit* edit = CListChildEdit::Create(host.List(), rect, kConfigEditStyle | WS_BORDER,
                                                      IDC_INPLACE_EDIT, CListChildEdit::kMultiLineText, L"", nullptr,
                                                      RecordInto(commits));
        ASSERT_NE(edit, nullptr);
        const HWND hwnd = edit->GetHandle();
        TypeText(hwnd, L"a");
        host.Pump();
        PressKey(hwnd, VK_RETURN);
        host.Pump();
        TypeText(hwnd, L"b");
        host.Pump();
        // Taken before the focus moves, since that is what closes the editor in this mode.
        openAfterEnter = ::IsWindow(hwnd) != FALSE;
        host.MoveFocusAway();
    });
    EXPECT_TRUE(openAfterEnter);
    // One commit holding a CR LF pair. Had Enter ended the edit, a separate commit of "a" would
    // stand before it.
    EXPECT_EQ(commits, std::vector<std::wstring>{L"a\r\nb"});
}

const DWORD kComboStyle = CBS_DROPDOWNLIST | WS_VSCROLL | CBS_HASSTRINGS;

// CB_SETCURSEL sends no selection-change notification, so preselecting entry 0 does not count as
// the operator's choice. The cases that expect no report for an untouched combo box depend on
// this.
void FillCombo(HWND combo)
{
    for (const wchar_t* name : {L"Приемка", L"Отгрузка", L"Инвентаризация"})
        ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

TEST(ListChildComboTest, CommitsTheChosenPositionOnlyAfterAChange)
{
    struct Case {
        const char* name;
        bool choose;  // the operator picks the next entry with the arrow key
        UINT end;
        std::vector<std::wstring> commits;
    };
    // The commit is the position as text, not the entry's name: starting from entry 0, one press
    // of the down arrow gives "1".
    const Case cases[] = {
        {"change then focus loss", true, kFocusLoss, {L"1"}},
        {"no change", false, kFocusLoss, {}},
        {"change then Escape", true, VK_ESCAPE, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> commits;
        bool closed = false;
        RunHost([&](CHostDlg& host) {
            RECT rect = host.CellRect(2, 1);
            // The height of a drop-down combo box includes its opened list, so a rectangle as tall
            // as the cell would leave the list no room.
            rect.bottom += 200;
            CListChildCombo* combo = CListChildCombo::Create(host.List(), rect, kComboStyle, IDC_INPLACE_COMBO, nullptr,
                                                             RecordInto(commits));
            ASSERT_NE(combo, nullptr);
            const HWND hwnd = combo->GetHandle();
            FillCombo(hwnd);
            if (c.choose) {
                // With the list closed, the down arrow changes the selection at once, here from
                // entry 0 to entry 1.
                PressKey(hwnd, VK_DOWN);
                host.Pump();
            }
            End(host, hwnd, c.end);
            closed = !::IsWindow(hwnd);
        });
        EXPECT_EQ(commits, c.commits) << c.name;
        EXPECT_TRUE(closed) << c.name;
    }
}

TEST(ListChildButtonTest, ReportsItsClickAndGoesWithTheFocus)
{
    int clicks = 0;
    bool openAfterClick = false, closed = false;
    std::wstring text;
    RunHost([&](CHostDlg& host) {
        RECT rect = host.CellRect(3, 1);
        // Leaves a strip 25 pixels wide at the right end of the cell.
        rect.left = rect.right - 25;
        CListChildButton* button = CListChildButton::Create(host.List(), rect, BS_PUSHBUTTON | WS_BORDER,
                                                            IDC_INPLACE_BUTTON, nullptr, [&] { ++clicks; });
        ASSERT_NE(button, nullptr);
        const HWND hwnd = button->GetHandle();
        text = button->GetText();
        ::SendMessageW(hwnd, BM_CLICK, 0, 0);
        host.Pump();
        // Sampled between the click and the loss of focus, to show that the click alone leaves the
        // button open.
        openAfterClick = ::IsWindow(hwnd) != FALSE;
        host.MoveFocusAway();
        closed = !::IsWindow(hwnd);
    });
    EXPECT_EQ(text, L"...");
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(openAfterClick);
    EXPECT_TRUE(closed);
}

struct CellEnd {
    std::wstring text;
    bool changed;
    bool advance;
    bool operator==(const CellEnd& other) const
    {
        return text == other.text && changed == other.changed && advance == other.advance;
    }
};

// Google Test uses this operator to describe the reports when a comparison fails; without it the
// objects would be printed as raw bytes.
std::ostream& operator<<(std::ostream& out, const CellEnd& end)
{
    return out << "(" << std::string(end.text.begin(), end.text.end()) << ", " << end.changed << ", " << end.advance
               << ")";
}

// Keeps each report in order, so a cell reported twice shows up as a second element. The editor
// gets it by reference, so it is declared outside RunHost and outlives the window.
class RecordingOwner : public ICellEditOwner {
public:
    void EndCellEdit(const std::wstring& text, bool changed, bool advance) override
    {
        ends.push_back({text, changed, advance});
    }
    std::vector<CellEnd> ends;
};

// ES_AUTOHSCROLL lets the text run past the width of the cell on one line instead of being wrapped
// or cut short.
const DWORD kGridEditStyle = ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL;

TEST(DravlinkListChildEditTest, EnterTabAndFocusLossReportTheCellAndEscapeCancels)
{
    struct Step {
        const wchar_t* typed;
        UINT end;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<CellEnd> ends;
        bool open;  // still open after the last step
    };
    // The changed flag starts afresh after a report. "7" with Enter is reported once and a
    // following focus loss adds nothing, but typing "8" after it brings a second report with the
    // whole text "78". Enter and Tab leave the editor open, Escape and focus loss close it.
    const Case cases[] = {
        {"Enter unchanged", {{L"", VK_RETURN}}, {{L"", false, false}}, true},
        {"Enter after typing", {{L"Молоко", VK_RETURN}}, {{L"Молоко", true, false}}, true},
        {"Tab after typing", {{L"42", VK_TAB}}, {{L"42", true, true}}, true},
        {"Tab unchanged", {{L"", VK_TAB}}, {{L"", false, true}}, true},
        {"focus loss after typing", {{L"42", kFocusLoss}}, {{L"42", true, false}}, false},
        {"focus loss unchanged", {{L"", kFocusLoss}}, {}, false},
        {"Enter then focus loss reports once", {{L"7", VK_RETURN}, {L"", kFocusLoss}}, {{L"7", true, false}}, false},
        {"typing after Enter is not lost",
         {{L"7", VK_RETURN}, {L"8", kFocusLoss}},
         {{L"7", true, false}, {L"78", true, false}},
         false},
        {"Escape after typing reports nothing", {{L"42", VK_ESCAPE}}, {}, false},
        {"Escape keeps what Enter reported", {{L"7", VK_RETURN}, {L"8", VK_ESCAPE}}, {{L"7", true, false}}, false},
    };
    for (const Case& c : cases) {
        RecordingOwner owner;
        bool open = false;
        bool listKept = false;
        std::wstring finalText;
        RunHost([&](CHostDlg& host) {
            CDravlinkListChildEdit* edit = CDravlinkListChildEdit::Create(owner, host.List(), host.CellRect(1, 1),
                                                                          kGridEditStyle, IDC_INPLACE_EDIT, L"", nullptr);
            ASSERT_NE(edit, nullptr);
            const HWND hwnd = edit->GetHandle();
            for (const Step& step : c.steps) {
                TypeText(hwnd, step.typed);
                host.Pump();
                // Read before the key, because Escape may take the editor away. If it is still
                // open after the last step, the text is read again below, now with any character
                // the key itself left behind.
                if (step.end != kFocusLoss)
                    finalText = edit->GetText();
                End(host, hwnd, step.end);
            }
            open = ::IsWindow(hwnd) != FALSE;
            if (open)
                finalText = edit->GetText();
            listKept = ::IsWindow(host.List()) != FALSE;  // a multi-line edit's own Escape closes its parent
        });
        EXPECT_EQ(owner.ends, c.ends) << c.name;
        EXPECT_EQ(open, c.open) << c.name;
        EXPECT_TRUE(listKept) << c.name;
        // Enter and Tab are commands here. A plain multi-line edit would also put a line break or
        // a tab into its text, which would then end up in the cell.
        EXPECT_EQ(finalText.find_first_of(L"\r\n\t"), std::wstring::npos) << c.name;
    }
}

TEST(DravlinkListChildComboTest, TabAdvancesAChangedChoiceIsReportedOnFocusLossAndEscapeCancels)
{
    struct Case {
        const char* name;
        bool choose;
        UINT end;
        std::vector<CellEnd> ends;
    };
    // A choice is reported as the entry's text: entry 0 is "Приемка" and the down arrow leads to
    // "Отгрузка".
    const Case cases[] = {
        // passing through the cell stores nothing: only the operator's choice counts as a change
        {"Tab without a choice advances unchanged", false, VK_TAB, {{L"Приемка", false, true}}},
        {"changed choice then focus loss", true, kFocusLoss, {{L"Отгрузка", true, false}}},
        {"unchanged focus loss", false, kFocusLoss, {}},
        {"Tab after a change reports once", true, VK_TAB, {{L"Отгрузка", true, true}}},
        {"Escape after a change reports nothing", true, VK_ESCAPE, {}},
    };
    for (const Case& c : cases) {
        RecordingOwner owner;
        bool closed = false;
        RunHost([&](CHostDlg& host) {
            RECT rect = host.CellRect(0, 1);
            rect.bottom += 200;
            CDravlinkListChildCombo* combo =
                CDravlinkListChildCombo::Create(owner, host.List(), rect, kComboStyle, IDC_INPLACE_COMBO, nullptr);
            ASSERT_NE(combo, nullptr);
            const HWND hwnd = combo->GetHandle();
            FillCombo(hwnd);
            if (c.choose) {
                PressKey(hwnd, VK_DOWN);
                host.Pump();
            }
            End(host, hwnd, c.end);
            // After a key the editor may or may not be open still. Losing the focus closes it in
            // either case, and must not add a second report to the one Tab made.
            host.MoveFocusAway();
            closed = !::IsWindow(hwnd);
        });
        EXPECT_EQ(owner.ends, c.ends) << c.name;
        EXPECT_TRUE(closed) << c.name;
    }
}

TEST(StdInputDlgTest, ShowsTitlePromptAndPictureAndReturnsTheTypedText)
{
    struct Case {
        int button;
        INT_PTR result;
        std::wstring text;
    };
    // The same text is typed in both rounds, so the empty result of the second comes from Cancel
    // and not from an empty field.
    for (const Case& c : {Case{IDOK, IDOK, L"Инвентаризация"}, Case{IDCANCEL, IDCANCEL, L""}}) {
        CStdInputDlg dialog(L"Новый тип операции", L"Название типа операции:");
        std::wstring title, prompt;
        LRESULT picture = 0;
        testing_support::ModalScript run([&] {
            title = dialog.GetText();
            prompt = dialog.GetDlgItemText(IDC_STD_INPUT_PROMPT);
            picture = dialog.SendDlgItemMessage(IDC_STD_INPUT_PICTURE, STM_GETIMAGE, IMAGE_BITMAP);
            dialog.SetDlgItemText(IDC_STD_INPUT_EDIT, L"Инвентаризация");
            if (c.button == IDOK) {
                // Gives the dialog time to paint itself before the picture is taken.
                testing_support::PumpLikeTheDialog(dialog, 300);
                testing_support::SavePaintedScreenshot(dialog, L"std-input");
                EXPECT_EQ(testing_support::LayoutProblems(dialog), std::vector<std::wstring>{});
            }
            // This click ends the modal loop; without it DoModal below would not return.
            dialog.SendDlgItemMessage(c.button, BM_CLICK);
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        // Read after the window is gone, so the dialog must have kept the text by then.
        EXPECT_EQ(dialog.GetResult(), c.text);
        EXPECT_EQ(title, L"Новый тип операции");
        EXPECT_EQ(prompt, L"Название типа операции:");
        EXPECT_NE(picture, 0);
    }
}

// Reads what is on the screen, in client coordinates, so the window has to be visible and painted.
// A point that is clipped away gives CLR_INVALID, which equals no RGB colour.
COLORREF PixelOf(HWND window, int x, int y)
{
    const HDC dc = ::GetDC(window);
    const COLORREF colour = ::GetPixel(dc, x, y);
    ::ReleaseDC(window, dc);
    return colour;
}

TEST(DoubleBufferTest, ListAndTreePaintTheirBackgroundAndLeaveTheHeaderAlone)
{
    // A background of its own, so that it shows wherever the list painted.
    const COLORREF listBackground = RGB(255, 0, 0);
    COLORREF listBody = 0, header = 0, treeBody = 0, treeBackground = 0;
    RunHost([&](CHostDlg& host) {
        ListView_SetBkColor(host.List(), listBackground);
        ListView_SetTextBkColor(host.List(), listBackground);
        for (HWND window : {host.List(), host.tree.GetHandle()}) {
            ::InvalidateRect(window, nullptr, TRUE);
            ::UpdateWindow(window);
        }
        host.Pump(100);
        RECT client{};
        ::GetClientRect(host.List(), &client);
        RECT headerItem{};
        const HWND headerWindow = ListView_GetHeader(host.List());
        ::SendMessageW(headerWindow, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&headerItem));
        // Four pixels in from the lower right corner lies right of the two 120-pixel columns and
        // below the four rows, so this is bare background rather than text or a grid line.
        listBody = PixelOf(host.List(), client.right - 4, client.bottom - 4);
        // Right of the two columns the header shows its bare face.
        header = PixelOf(host.List(), client.right - 4, headerItem.bottom / 2);

        ::GetClientRect(host.tree.GetHandle(), &client);
        treeBody = PixelOf(host.tree.GetHandle(), client.right - 4, client.bottom - 4);
        treeBackground = TreeView_GetBkColor(host.tree.GetHandle());
        // The tree answers -1 when no colour of its own was set; it then paints with the system's
        // window colour.
        if (treeBackground == static_cast<COLORREF>(-1))
            treeBackground = ::GetSysColor(COLOR_WINDOW);
        testing_support::SavePaintedScreenshot(host, L"controls-host");
    });
    EXPECT_EQ(listBody, listBackground);
    EXPECT_NE(header, listBackground);
    EXPECT_EQ(treeBody, treeBackground);
}

TEST(UpDownButon4TreeTest, ShowsAPictureAndLeavesTheClickToTheDialog)
{
    bool bitmapStyle = false;
    LRESULT upPicture = 0, downPicture = 0;
    std::vector<UINT> moves;
    RunHost([&](CHostDlg& host) {
        bitmapStyle = (::GetWindowLongPtrW(host.GetDlgItem(IDC_HOST_UP), GWL_STYLE) & BS_BITMAP) != 0;
        upPicture = host.SendDlgItemMessage(IDC_HOST_UP, BM_GETIMAGE, IMAGE_BITMAP);
        downPicture = host.SendDlgItemMessage(IDC_HOST_DOWN, BM_GETIMAGE, IMAGE_BITMAP);
        // Down is clicked before up, so that the recorded order would expose two exchanged ids.
        host.SendDlgItemMessage(IDC_HOST_DOWN, BM_CLICK);
        host.SendDlgItemMessage(IDC_HOST_UP, BM_CLICK);
        host.Pump();
        moves = host.moves;
    });
    EXPECT_TRUE(bitmapStyle);
    EXPECT_NE(upPicture, 0);
    EXPECT_NE(downPicture, 0);
    // Two different handles show that each direction has its own picture.
    EXPECT_NE(upPicture, downPicture);
    EXPECT_EQ(moves, (std::vector<UINT>{IDC_HOST_DOWN, IDC_HOST_UP}));
}

}  // namespace
