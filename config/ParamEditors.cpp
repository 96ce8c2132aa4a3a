// The in-place editors that the configurator opens over a parameter's value.
#include "ParamEditors.h"

#include "TerminalPathInput.h"
#include "controls/ListChildButton.h"
#include "controls/ListChildCombo.h"
#include "controls/ListChildEdit.h"
#include "resource.h"

#include <commctrl.h>

namespace config {
namespace {

// For a drop-down combo box the window height includes the opened list, so this is the room for
// the choices and not the height of the closed box.
constexpr int kChoiceListHeight = 200;
constexpr int kPathButtonWidth = 25;

RECT ValueCell(HWND list, int row)
{
    // The message reads its input from the same rectangle that it fills: top holds the column,
    // where 1 is the second one, and left says which part of the cell is wanted.
    RECT cell{};
    cell.top = 1;
    cell.left = LVIR_BOUNDS;
    ::SendMessageW(list, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell));
    return cell;
}

// An edit control breaks lines only at CR LF; a value may hold bare line feeds.
std::wstring WithEditLineBreaks(const std::wstring& text)
{
    std::wstring edited;
    for (size_t i = 0; i < text.size(); ++i) {
        // "a\nb" becomes "a\r\nb", while "a\r\nb" stays as it is. The test for the first character
        // comes first, so that nothing before the text is read.
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r'))
            edited += L'\r';
        edited += text[i];
    }
    return edited;
}

}  // namespace

HWND OpenParamEditor(HWND list, int row, ParamKind kind, const std::wstring& value, HFONT font,
                     const ParamCommit& commit)
{
    RECT rect = ValueCell(list, row);
    switch (kind) {
    case ParamKind::Text:
    case ParamKind::Integer:
        rect.left += 1;
        rect.top += 1;
        rect.bottom -= 1;
        // Without scrolling an edit takes no more text than it shows.
        CListChildEdit::Create(list, rect, ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL, IDC_INPLACE_EDIT,
                               kind == ParamKind::Integer ? CListChildEdit::kInteger : CListChildEdit::kText, value,
                               font, commit);
        return nullptr;
    case ParamKind::MultilineText: {
        const int rowHeight = rect.bottom - rect.top;
        // Makes the editor about three rows high: a row from 100 to 120 gives a bottom of 159. The
        // height must be taken before the top is moved down.
        rect.bottom = rect.top + 3 * rowHeight - 1;
        rect.left += 1;
        rect.top += 1;
        CListChildEdit::Create(list, rect, WS_BORDER | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, IDC_INPLACE_EDIT,
                               CListChildEdit::kMultiLineText, WithEditLineBreaks(value), font, commit);
        return nullptr;
    }
    case ParamKind::Combobox: {
        ::OffsetRect(&rect, 0, -2);
        rect.bottom = rect.top + kChoiceListHeight;
        // The new box is still empty; its handle goes back so that the caller can add the choices.
        CListChildCombo* combo = CListChildCombo::Create(list, rect, CBS_DROPDOWNLIST | WS_VSCROLL | CBS_HASSTRINGS,
                                                         IDC_INPLACE_COMBO, font, commit);
        return combo ? combo->GetHandle() : nullptr;
    }
    case ParamKind::Path: {
        // The button covers only the right end of the cell, so the path stays readable: a cell
        // from 100 to 300 gets a button from 275 to 300.
        rect.left = rect.right - kPathButtonWidth;
        HWND owner = ::GetAncestor(list, GA_ROOT);
        // The handler runs on a later press, after this function has returned, so it holds its own
        // copies of the commit, the owner and the value. Without a path from the dialog nothing is
        // committed.
        CListChildButton::Create(list, rect, BS_PUSHBUTTON | WS_BORDER, IDC_INPLACE_BUTTON, font,
                                 [commit, owner, value] {
                                     std::wstring path;
                                     if (AskTerminalPath(owner, value, path))
                                         commit(path);
                                 });
        return nullptr;
    }
    case ParamKind::Other:
        break;
    }
    return nullptr;
}

}  // namespace config
