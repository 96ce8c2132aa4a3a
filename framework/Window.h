/*
 * Wraps a window handle without owning it: copies share the same window, and no destructor
 * destroys it. Classes that receive messages build on this one and set m_hWnd themselves.
 */
#pragma once
#include <windows.h>

#include <string>

namespace framework {

// Holds a window handle; every method is a thin call on it.
class CWindow {
public:
    CWindow() = default;
    explicit CWindow(HWND hwnd) : m_hWnd(hwnd) {}

    HWND GetHandle() const { return m_hWnd; }
    // Lets the object be passed straight to system functions that take an HWND.
    operator HWND() const { return m_hWnd; }
    // Overwrites the held handle without touching the window it named.
    void Attach(HWND hwnd) { m_hWnd = hwnd; }
    HWND Detach();

    // The handle can outlive its window, so a non-null value alone does not prove that the window
    // exists.
    bool IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    HWND GetParent() const { return ::GetParent(m_hWnd); }

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    bool SetText(const std::wstring& text) const { return ::SetWindowTextW(m_hWnd, text.c_str()) != FALSE; }
    std::wstring GetText() const;
    bool SetDlgItemText(int id, const std::wstring& text) const;
    std::wstring GetDlgItemText(int id) const;

    // Returns the earlier state, not success: true when the window was disabled before the call.
    bool Enable(bool enable = true) const { return ::EnableWindow(m_hWnd, enable) != FALSE; }
    bool IsEnabled() const { return ::IsWindowEnabled(m_hWnd) != FALSE; }
    // True when the window was visible before, whatever the command.
    bool Show(int command) const { return ::ShowWindow(m_hWnd, command) != FALSE; }
    bool IsVisible() const { return ::IsWindowVisible(m_hWnd) != FALSE; }
    bool Invalidate(bool erase = true) const { return ::InvalidateRect(m_hWnd, nullptr, erase) != FALSE; }
    bool Update() const { return ::UpdateWindow(m_hWnd) != FALSE; }
    // Does not clear m_hWnd itself.
    bool Destroy() { return ::DestroyWindow(m_hWnd) != FALSE; }

protected:
    HWND m_hWnd = nullptr;
};

}  // namespace framework
