/*
 * Forwards window calls to the system with the held handle, turning texts into std::wstring and
 * BOOL results into bool.
 */
#include "Window.h"

#include <vector>

namespace framework {

HWND CWindow::Detach()
{
    // Only the object lets go of the handle; the window lives on.
    HWND hwnd = m_hWnd;
    m_hWnd = nullptr;
    return hwnd;
}

LRESULT CWindow::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

bool CWindow::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessageW(m_hWnd, message, wParam, lParam) != FALSE;
}

LRESULT CWindow::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendDlgItemMessageW(m_hWnd, id, message, wParam, lParam);
}

std::wstring CWindow::GetText() const
{
    const int length = ::GetWindowTextLengthW(m_hWnd);
    // One more for the terminating null: "abc" needs 4 characters, and copied is then 3. The
    // string is built from copied because the reported length may exceed the real text.
    std::vector<wchar_t> buffer(length + 1);
    const int copied = ::GetWindowTextW(m_hWnd, buffer.data(), length + 1);
    return std::wstring(buffer.data(), copied);
}

bool CWindow::SetDlgItemText(int id, const std::wstring& text) const
{
    return ::SetDlgItemTextW(m_hWnd, id, text.c_str()) != FALSE;
}

std::wstring CWindow::GetDlgItemText(int id) const
{
    // A missing control gives a null handle and so an empty text.
    return CWindow(GetDlgItem(id)).GetText();
}

}  // namespace framework
