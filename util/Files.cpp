/*
 * Turns two Win32 file calls into plain bools, without passing on why one failed.
 */
#include "Files.h"

#include <windows.h>

namespace util {

bool PathExists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool DeleteFileAt(const std::wstring& path)
{
    return ::DeleteFileW(path.c_str()) != FALSE;
}

}  // namespace util
