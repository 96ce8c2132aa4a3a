#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace testing_support {

// What an operator would see wrong in a dialog as laid out at the screen's DPI: text
// that does not fit its control, controls that overlap or cross a group box's edge,
// controls outside the window. One line per fault, naming the controls by id and text.
std::vector<std::wstring> LayoutProblems(HWND dialog);

}  // namespace testing_support
