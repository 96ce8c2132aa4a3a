#pragma once
#include "Screenshot.h"
#include "framework/Wnd.h"

#include <windows.h>

namespace testing_support {

// Runs what is queued for the windows of this thread the way a dialog's modal loop does:
// pre-translation along the parent chain, then the dialog manager, then dispatch.
inline void PumpLikeTheDialog(HWND dialog, DWORD forMs = 60)
{
    const DWORD start = ::GetTickCount();
    do {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            bool consumed = false;
            for (HWND hwnd = msg.hwnd; hwnd && !consumed; hwnd = hwnd == dialog ? nullptr : ::GetParent(hwnd)) {
                framework::CWnd* target = framework::CWnd::FromHandle(hwnd);
                consumed = target && target->PreTranslateMessage(&msg);
            }
            if (consumed || ::IsDialogMessageW(dialog, &msg))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(5);
    } while (::GetTickCount() - start < forMs);
}

// A key pressed on the focused window, as the keyboard would deliver it.
inline void PressKey(HWND window, UINT key)
{
    ::PostMessageW(window, WM_KEYDOWN, key, 1);
    ::PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

inline void TypeText(HWND window, const wchar_t* text)
{
    for (const wchar_t* ch = text; *ch; ++ch)
        ::PostMessageW(window, WM_CHAR, *ch, 1);
}

// A screenshot of the window once it and all its controls have painted themselves anew,
// saved as SaveScreenshot does.
inline bool SavePaintedScreenshot(HWND window, const std::wstring& name)
{
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Wine hands the painted surfaces to the display a little later, while messages are looked at.
    for (int i = 0; i < 30; ++i) {
        MSG msg;
        ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        ::Sleep(15);
    }
    return SaveScreenshot(window, name);
}

}  // namespace testing_support
