#include "DravlinkListChildEdit.h"

CDravlinkListChildEdit* CDravlinkListChildEdit::Create(ICellEditOwner& owner, HWND grid, const RECT& rect, DWORD style,
                                                       UINT id, const std::wstring& text, HFONT font)
{
    CDravlinkListChildEdit* edit = Make(new CDravlinkListChildEdit(owner), L"EDIT", grid, rect, style, id, font, text);
    if (edit)
        edit->StartEditing();
    return edit;
}

const framework::CMessageMap<CDravlinkListChildEdit>& CDravlinkListChildEdit::GetMessageMap()
{
    using Map = framework::CMessageMap<CDravlinkListChildEdit>;
    static const Map map{
        Map::Message(WM_CHAR, &CDravlinkListChildEdit::OnChar),
        Map::Message(WM_KILLFOCUS, &CDravlinkListChildEdit::OnKillFocus),
    };
    return map;
}

// A multi-line edit would take Escape itself and close its parent, the grid.
bool CDravlinkListChildEdit::PreTranslateMessage(MSG* msg)
{
    if (msg->hwnd != m_hWnd || msg->message != WM_KEYDOWN || msg->wParam != VK_ESCAPE)
        return false;
    m_cancelled = true;
    CloseLater();
    return true;
}

// The modify flag is cleared before the owner hears of the text: with Tab the owner opens
// the next cell's editor, whose focus ends this one, and that focus loss must not report
// the same text again (into the next cell). Typing after Enter sets it anew.
LRESULT CDravlinkListChildEdit::OnChar(WPARAM wParam, LPARAM lParam)
{
    if (wParam != VK_RETURN && wParam != VK_TAB)
        return DefaultProc(WM_CHAR, wParam, lParam);
    const bool advance = wParam == VK_TAB;
    if (GetModify()) {
        SendMessage(EM_SETMODIFY, FALSE);
        m_owner.EndCellEdit(GetText(), true, advance);
    } else {
        m_owner.EndCellEdit(std::wstring(), false, advance);
    }
    return 0;
}

LRESULT CDravlinkListChildEdit::OnKillFocus(WPARAM wParam, LPARAM lParam)
{
    DefaultProc(WM_KILLFOCUS, wParam, lParam);
    if (!m_cancelled && GetModify()) {
        SendMessage(EM_SETMODIFY, FALSE);
        m_owner.EndCellEdit(GetText(), true, false);
    }
    CloseLater();
    return 0;
}
