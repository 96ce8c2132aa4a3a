/*
 * Creates an editor's window and ends it on WM_CLOSE. CloseLater posts that message, so the
 * handler that asks for the end returns before the object is deleted.
 */
#include "InPlaceControl.h"

bool CInPlaceControl::CreateChild(const wchar_t* windowClass, HWND parent, const RECT& rect, DWORD style, UINT id,
                                  HFONT font, const std::wstring& text)
{
    const HWND hwnd = ::CreateWindowExW(0, windowClass, text.c_str(), WS_CHILD | style, rect.left, rect.top,
                                        rect.right - rect.left, rect.bottom - rect.top, parent,
                                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                        ::GetModuleHandleW(nullptr), nullptr);
    if (!hwnd)
        return false;
    // Without the subclass no message would reach this object, so the window is destroyed here and
    // Make deletes the object.
    if (!Subclass(hwnd)) {
        ::DestroyWindow(hwnd);
        return false;
    }
    if (font)
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // Shown and focused last, so the editor appears with its font already set.
    Show(SW_SHOW);
    ::SetFocus(m_hWnd);
    return true;
}

bool CInPlaceControl::OnWindowMessage(UINT message, WPARAM, LPARAM, LRESULT& result)
{
    if (message != WM_CLOSE)
        return false;
    Destroy();
    // Destroy can delete this object through PostNcDestroy; from here on only the caller's result
    // is written, no member.
    result = 0;
    return true;
}
