#include "DravlinkListChildCombo.h"

CDravlinkListChildCombo* CDravlinkListChildCombo::Create(ICellEditOwner& owner, HWND grid, const RECT& rect,
                                                         DWORD style, UINT id, HFONT font)
{
    return Make(new CDravlinkListChildCombo(owner), L"COMBOBOX", grid, rect, style, id, font, L"");
}

const framework::CMessageMap<CDravlinkListChildCombo>& CDravlinkListChildCombo::GetMessageMap()
{
    using Map = framework::CMessageMap<CDravlinkListChildCombo>;
    static const Map map{
        Map::Message(WM_CHAR, &CDravlinkListChildCombo::OnChar),
        Map::Message(WM_KILLFOCUS, &CDravlinkListChildCombo::OnKillFocus),
    };
    return map;
}

// Tab would move the dialog's focus; it goes to the combo box as a character instead.
// Escape would reach the dialog, which closes; it cancels the choice instead.
bool CDravlinkListChildCombo::PreTranslateMessage(MSG* msg)
{
    if (msg->hwnd != m_hWnd || msg->message != WM_KEYDOWN)
        return false;
    if (msg->wParam == VK_ESCAPE) {
        m_finished = true;
        CloseLater();
        return true;
    }
    if (msg->wParam != VK_TAB)
        return false;
    ::TranslateMessage(msg);
    ::DispatchMessageW(msg);
    // TranslateMessage has posted the WM_CHAR that OnChar waits for, and the key is already
    // dispatched, so the caller must not process it again.
    return true;
}

LRESULT CDravlinkListChildCombo::OnChar(WPARAM wParam, LPARAM lParam)
{
    if (wParam != VK_TAB)
        return DefaultProc(WM_CHAR, wParam, lParam);
    // Passing through the cell stores nothing; only a choice of the operator does.
    m_finished = true;
    m_owner.EndCellEdit(GetText(), IsChanged(), true);
    return 0;
}

LRESULT CDravlinkListChildCombo::OnKillFocus(WPARAM wParam, LPARAM lParam)
{
    DefaultProc(WM_KILLFOCUS, wParam, lParam);
    if (!m_finished && IsChanged())
        m_owner.EndCellEdit(GetText(), true, false);
    CloseLater();
    return 0;
}
