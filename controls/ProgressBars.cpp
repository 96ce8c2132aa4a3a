#include "ProgressBars.h"

#include <commctrl.h>

namespace progress_bars {

void Restart(HWND bar, LPARAM range)
{
    ::SendMessageW(bar, PBM_SETRANGE32, 0, range);
    ::SendMessageW(bar, PBM_SETSTEP, 1, 0);
    ::SendMessageW(bar, PBM_SETPOS, 0, 0);
    ::InvalidateRect(bar, nullptr, TRUE);
    ::UpdateWindow(bar);
}

void Step(HWND bar)
{
    ::SendMessageW(bar, PBM_STEPIT, 0, 0);
    ::InvalidateRect(bar, nullptr, TRUE);
    ::UpdateWindow(bar);
}

}  // namespace progress_bars
