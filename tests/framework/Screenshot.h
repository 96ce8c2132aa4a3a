#pragma once
#include <windows.h>

#include <string>

namespace testing_support {

// Copies a window as it is on the screen into a PNG file; creates the folder.
bool SaveWindowScreenshot(HWND window, const std::wstring& pngPath);

// Copies a rectangle of the screen into a PNG file; creates the folder.
bool SaveScreenArea(const RECT& rect, const std::wstring& pngPath);

// The popup menu now open (a window of the class "#32768"), or null.
HWND OpenPopupMenu();

// Saves the window together with the popup menu open over it, named as SaveScreenshot
// names; false when no menu is open. Called from within the menu's own loop (a timer).
bool SaveScreenshotWithMenu(HWND window, const std::wstring& name);

// The build tree's screenshot folder (build\screenshots\), found from the test binary.
std::wstring ScreenshotFolder();

// Saves the window as build\screenshots\<name>.png, or <name>-<dpi>dpi.png when the
// screen is not at 96 DPI.
bool SaveScreenshot(HWND window, const std::wstring& name);

}  // namespace testing_support
