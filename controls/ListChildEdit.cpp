/*
 * Edits a parameter value and hands a changed text to the commit function. OnChar filters the keys
 * by mode and ends the edit on Enter, OnKillFocus ends it when the focus leaves, and both commit
 * through CommitIfModified. Escape sets m_cancelled, which makes the later focus loss skip the
 * commit.
 */
#include "ListChildEdit.h"

CListChildEdit* CListChildEdit::Create(HWND list, const RECT& rect, DWORD style, UINT id, int mode,
                                       const std::wstring& text, HFONT font, Commit commit)
{
    CListChildEdit* edit = Make(new CListChildEdit(mode, std::move(commit)), L"EDIT", list, rect, style, id, font, text);
    // Make returns null when the window cannot be created, and the editor is then already deleted.
    if (edit)
        edit->StartEditing();
    return edit;
}

const framework::CMessageMap<CListChildEdit>& CListChildEdit::GetMessageMap()
{
    using Map = framework::CMessageMap<CListChildEdit>;
    static const Map map{
        Map::Message(WM_CHAR, &CListChildEdit::OnChar),
        Map::Message(WM_KILLFOCUS, &CListChildEdit::OnKillFocus),
    };
    return map;
}

bool CListChildEdit::PreTranslateMessage(MSG* msg)
{
    if (msg->hwnd != m_hWnd || msg->message != WM_KEYDOWN || msg->wParam != VK_ESCAPE)
        return false;
    m_cancelled = true;
    CloseLater();
    return true;
}

LRESULT CListChildEdit::OnChar(WPARAM wParam, LPARAM lParam)
{
    const wchar_t ch = static_cast<wchar_t>(wParam);
    // Enter is tested before the digit filter, which would refuse it in integer mode. In
    // multi-line mode it goes on to the edit control as a line break.
    if (ch == L'\r' && m_mode != kMultiLineText) {
        CommitIfModified();
        CloseLater();
        return 0;
    }
    // Checks single characters, not the number as a whole: "5-3" can be typed, so the commit
    // function has to cope with such text.
    if (m_mode == kInteger && !((ch >= L'0' && ch <= L'9') || ch == L'-')) {
        ::MessageBeep(static_cast<UINT>(-1));
        return 0;
    }
    return DefaultProc(WM_CHAR, wParam, lParam);
}

LRESULT CListChildEdit::OnKillFocus(WPARAM wParam, LPARAM lParam)
{
    DefaultProc(WM_KILLFOCUS, wParam, lParam);
    // The close is already posted by Escape, and the typed text is dropped even though its modify
    // flag is still set.
    if (m_cancelled)
        return 0;
    CommitIfModified();
    CloseLater();
    return 0;
}

// The modify flag is cleared once committed, so the focus loss that follows Enter does not
// commit the same text a second time.
void CListChildEdit::CommitIfModified()
{
    if (!GetModify())
        return;
    SendMessage(EM_SETMODIFY, FALSE);
    if (m_commit)
        m_commit(GetText());
}
