/*
 * Offers a list in a cell and hands the chosen position to the commit function when the focus
 * leaves. Escape sets m_cancelled before the close is posted, so the focus loss during closing
 * commits nothing.
 */
#include "ListChildCombo.h"

CListChildCombo* CListChildCombo::Create(HWND list, const RECT& rect, DWORD style, UINT id, HFONT font, Commit commit)
{
    return Make(new CListChildCombo(std::move(commit)), L"COMBOBOX", list, rect, style, id, font, L"");
}

const framework::CMessageMap<CListChildCombo>& CListChildCombo::GetMessageMap()
{
    using Map = framework::CMessageMap<CListChildCombo>;
    static const Map map{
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

LRESULT CListChildCombo::OnKillFocus(WPARAM wParam, LPARAM lParam)
{
    DefaultProc(WM_KILLFOCUS, wParam, lParam);
    // Escape has already posted the close, so a second WM_CLOSE is not needed.
    if (m_cancelled)
        return 0;
    // The position counts from 0: choosing the third item commits "2".
    if (IsChanged() && m_commit)
        m_commit(std::to_wstring(SendMessage(CB_GETCURSEL)));
    CloseLater();
    return 0;
}
