/*
 * Ties a window handle to its C++ object and routes messages to virtual handlers. BindHandle
 * stores the object in a window property, FromHandle reads it back, and UnbindHandle removes it. A
 * derived window procedure calls DispatchToHandlers, which tries the child control first.
 */
#include "Wnd.h"

namespace framework {
namespace {

const wchar_t kObjectProperty[] = L"framework.CWnd";

}  // namespace

CWnd::~CWnd()
{
    UnbindHandle();
}

CWnd* CWnd::FromHandle(HWND hwnd)
{
    // Null for a window without a bound object.
    return static_cast<CWnd*>(::GetPropW(hwnd, kObjectProperty));
}

bool CWnd::PreTranslateMessage(MSG*)
{
    return false;
}

bool CWnd::ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Menu and accelerator commands carry no control handle in lParam, so they stay with this
    // window.
    if (message != WM_COMMAND || !lParam)
        return false;
    CWnd* child = FromHandle(reinterpret_cast<HWND>(lParam));
    return child && child->OnWindowMessage(WM_REFLECTED_COMMAND, wParam, lParam, result);
}

bool CWnd::DispatchToHandlers(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    try {
        return ReflectToChild(message, wParam, lParam, result) || OnWindowMessage(message, wParam, lParam, result);
    } catch (...) {
        ::OutputDebugStringW(L"framework: exception in a message handler\n");
        return false;
    }
}

bool CWnd::OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT&)
{
    return false;
}

void CWnd::BindHandle(HWND hwnd)
{
    m_hWnd = hwnd;
    ::SetPropW(hwnd, kObjectProperty, this);
}

void CWnd::UnbindHandle()
{
    // The property is removed only while it still names this object, so a later binding of the
    // same window survives.
    if (m_hWnd && FromHandle(m_hWnd) == this)
        ::RemovePropW(m_hWnd, kObjectProperty);
    m_hWnd = nullptr;
}

}  // namespace framework
