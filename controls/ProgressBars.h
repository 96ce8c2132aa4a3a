#pragma once
#include <windows.h>

// The progress messages of the exchanges, as both progress dialogs show them.
namespace progress_bars {

// Range 0 to N (the 32-bit range message, so that a directory of any size fits), step 1,
// position 0.
void Restart(HWND bar, LPARAM range);

// One step; past the end the bar starts again from its beginning.
void Step(HWND bar);

}  // namespace progress_bars
