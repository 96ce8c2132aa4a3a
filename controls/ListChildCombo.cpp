#include "ListChildCombo.h"

CListChildCombo* CListChildCombo::Create(HWND list, const RECT& rect, DWORD style, UINT id, HFONT font, Commit commit)
{
    return Make(new CListChildCombo(std::move(commit)), L"COMBOBOX", list, rect, style, id, font, L"");
}

const framework::CMessageMap<CListChildCombo>& CListChildCombo::GetMessageMap()
{
    using Map = framework::CMessageMap<CListChildCombo>;
    static const Map map{
        Map::Message(framework::WM_REFLECTED_COMMAND, &CListChildCombo::OnReflectedCommand),
        Map::Message(WM_KILLFOCUS, &CListChildCombo::OnKillFocus),
    };
    return map;
}

bool CListChildCombo::PreTranslateMessage(MSG* msg)
{
    if (msg->hwnd != m_hWnd || msg->message != WM_KEYDOWN || msg->wParam != VK_ESCAPE)
        return false;
    m_cancelled = true;
    CloseLater();
    return true;
}

LRESULT CListChildCombo::OnReflectedCommand(WPARAM wParam, LPARAM)
{
    if (HIWORD(wParam) == CBN_SELCHANGE)
        m_changed = true;
    return 0;
}

LRESULT CListChildCombo::OnKillFocus(WPARAM wParam, LPARAM lParam)
{
    DefaultProc(WM_KILLFOCUS, wParam, lParam);
    if (m_cancelled)
        return 0;
    if (m_changed && m_commit) {
        m_changed = false;
        m_commit(std::to_wstring(SendMessage(CB_GETCURSEL)));
    }
    CloseLater();
    return 0;
}
