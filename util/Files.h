#pragma once
#include <string>

namespace util {

// True when a file or folder stands at path.
bool PathExists(const std::wstring& path);

// Deletes the file at path; false when it stays (missing, in use, read-only).
bool DeleteFileAt(const std::wstring& path);

}  // namespace util
