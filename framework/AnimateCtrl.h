#pragma once
#include "Window.h"

#include <commctrl.h>

namespace framework {

// The common animation control: plays an AVI resource of the program.
class CAnimateCtrl : public CWindow {
public:
    // A child of parent covering the rectangle (parent's client coordinates).
    bool Create(HWND parent, int id, const RECT& place, DWORD style)
    {
        m_hWnd = ::CreateWindowExW(0, ANIMATE_CLASSW, L"", WS_CHILD | style, place.left, place.top,
                                   place.right - place.left, place.bottom - place.top, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr),
                                   nullptr);
        return m_hWnd != nullptr;
    }
    bool Open(UINT resourceId) const
    {
        return SendMessage(ACM_OPENW, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCEW(resourceId))) != FALSE;
    }
    bool Close() const { return SendMessage(ACM_OPENW, 0, 0) != FALSE; }
    // Plays frames first to last over and over.
    bool PlayFrames(UINT first, UINT last) const
    {
        return SendMessage(ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(first, last)) != FALSE;
    }
    bool Stop() const { return SendMessage(ACM_STOP) != FALSE; }
};

}  // namespace framework
