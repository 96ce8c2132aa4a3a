#include "ListChildButton.h"

CListChildButton* CListChildButton::Create(HWND list, const RECT& rect, DWORD style, UINT id, HFONT font, Click click)
{
    return Make(new CListChildButton(std::move(click)), L"BUTTON", list, rect, style, id, font, L"...");
}

const framework::CMessageMap<CListChildButton>& CListChildButton::GetMessageMap()
{
    using Map = framework::CMessageMap<CListChildButton>;
    static const Map map{
        Map::Message(framework::WM_REFLECTED_COMMAND, &CListChildButton::OnReflectedCommand),
        Map::Message(WM_KILLFOCUS, &CListChildButton::OnKillFocus),
    };
    return map;
}

// The click may open a window that takes the focus and so closes this button: nothing of
// the object is touched after it.
LRESULT CListChildButton::OnReflectedCommand(WPARAM wParam, LPARAM)
{
    if (HIWORD(wParam) == BN_CLICKED && m_click) {
        const Click click = m_click;
        click();
    }
    return 0;
}

LRESULT CListChildButton::OnKillFocus(WPARAM wParam, LPARAM lParam)
{
    DefaultProc(WM_KILLFOCUS, wParam, lParam);
    CloseLater();
    return 0;
}
