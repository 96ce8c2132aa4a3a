#pragma once
#include <windows.h>

#include <string>

namespace config {

// Asks for a path on the terminal in the text input dialog, starting from current. True
// with a valid path; a refused text is said so and nothing changes.
bool AskTerminalPath(HWND owner, const std::wstring& current, std::wstring& path);

}  // namespace config
