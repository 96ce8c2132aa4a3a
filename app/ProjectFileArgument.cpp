/*
 * Decides whether the program was started on a project file, by checking the argument count,
 * extension and existence in turn.
 */
#include "ProjectFileArgument.h"

#include <windows.h>

#include <cwchar>

namespace {

const wchar_t kProjectExtension[] = L".kvc";

bool HasProjectExtension(const std::wstring& path)
{
    const size_t length = std::wcslen(kProjectExtension);
    // The strict comparison rejects a bare ".kvc", and case is ignored.
    return path.size() > length && _wcsicmp(path.c_str() + path.size() - length, kProjectExtension) == 0;
}

bool IsExistingFile(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring FullPath(const std::wstring& path)
{
    // The first call returns the size with the terminating null, the second the length without it;
    // a length not below size means the path did not fit.
    const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return std::wstring();
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    if (length == 0 || length >= size)
        return std::wstring();
    full.resize(length);
    return full;
}

}  // namespace

std::wstring ProjectFileArgument(const std::vector<std::wstring>& arguments)
{
    if (arguments.size() != 2 || !HasProjectExtension(arguments[1]) || !IsExistingFile(arguments[1]))
        return std::wstring();
    return FullPath(arguments[1]);
}
