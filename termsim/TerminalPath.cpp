/*
 * Maps a path named by the terminal to a full path inside the state folder, or to an empty string
 * when it is refused. The path is split into parts, each part has to be a plain Windows file name,
 * and the joined result is then compared with the full path of the folder. The two checks are
 * independent, so both have to pass.
 */
#include "TerminalPath.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>
#include <vector>

namespace {

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

std::vector<std::wstring> SplitParts(const std::wstring& path)
{
    // Starts with one part, so an empty path gives one empty part, and doubled separators give an
    // empty part between them. IsPlainName refuses those.
    std::vector<std::wstring> parts(1);
    for (wchar_t c : path) {
        if (IsSeparator(c))
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

std::wstring Upper(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

// CON, NUL, COM1 and the like open devices whatever folder they are in, with or without an extension.
bool IsDeviceName(const std::wstring& part)
{
    std::wstring stem = Upper(part.substr(0, part.find(L'.')));
    // Trims spaces before the extension, so "nul .txt" is seen as NUL.
    stem.erase(stem.find_last_not_of(L' ') + 1);
    if (stem == L"CON" || stem == L"PRN" || stem == L"AUX" || stem == L"NUL" || stem == L"CONIN$" ||
        stem == L"CONOUT$")
        return true;
    return stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0) &&
           std::iswdigit(stem[3]);
}

bool IsPlainName(const std::wstring& part)
{
    // Windows drops dots and spaces at the end of a name, so "a." would open "a" under another
    // spelling.
    if (part.empty() || part == L"." || part == L".." || part.back() == L'.' || part.back() == L' ')
        return false;
    for (wchar_t c : part) {
        // The colon also keeps out drive letters and named streams such as "a.txt:b".
        if (c < 0x20 || std::wcschr(L"<>:\"|?*", c))
            return false;
    }
    return !IsDeviceName(part);
}

std::wstring FullPath(const std::wstring& path)
{
    // The first call returns the size with the terminating null, the second the length without it.
    // A length not below size means that the path did not fit.
    const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return std::wstring();
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return std::wstring();
    full.resize(length);
    return full;
}

}  // namespace

std::wstring StatePathOfTerminalFile(const std::wstring& stateFolder, const std::wstring& terminalPath)
{
    // Terminal paths are absolute on the terminal: one leading separator stands for the state folder.
    const std::size_t start = !terminalPath.empty() && IsSeparator(terminalPath[0]) ? 1 : 0;
    std::wstring relative;
    for (const std::wstring& part : SplitParts(terminalPath.substr(start))) {
        if (!IsPlainName(part))
            return std::wstring();
        relative += (relative.empty() ? L"" : L"\\") + part;
    }

    // Whatever the rules above miss, the full path must still lie inside the folder.
    const std::wstring folder = FullPath(stateFolder + L"\\");
    const std::wstring file = FullPath(folder + relative);
    // The folder path ends in a separator, so "C:\state2\a" does not pass for "C:\state\". The
    // file must also be longer, which rules out the folder itself. Case is ignored, as in Windows
    // file names.
    if (folder.empty() || file.size() <= folder.size() ||
        ::CompareStringOrdinal(file.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                               static_cast<int>(folder.size()), TRUE) != CSTR_EQUAL)
        return std::wstring();
    return file;
}
