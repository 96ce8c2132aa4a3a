#pragma once
#include <string>

namespace config {

// A folder or file path on the terminal (Windows CE): it begins with a backslash, holds
// none of < > : " / | ? * nor control characters, and has at most 259 characters.
bool IsValidTerminalPath(const std::wstring& path);

}  // namespace config
