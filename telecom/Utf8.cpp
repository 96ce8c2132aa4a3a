/*
 * Converts text between UTF-16 and UTF-8 through the Windows conversion calls; the overloads that
 * return a string build on the ones that fill the caller's storage.
 */
#include "Utf8.h"

#include <windows.h>

std::string ToUtf8(const std::wstring& text)
{
    std::string result;
    ToUtf8(text.data(), text.size(), result);
    return result;
}

void ToUtf8(const wchar_t* text, std::size_t length, std::string& utf8)
{
    utf8.clear();
    // The conversion call rejects a length of zero.
    if (length == 0)
        return;
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    utf8.resize(size);
    ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8.data(), size, nullptr, nullptr);
}

std::wstring FromUtf8(const std::string& text)
{
    // The pass without a buffer measures, the second one fills.
    std::wstring result(FromUtf8(text, nullptr, 0), L'\0');
    FromUtf8(text, result.data(), result.size());
    return result;
}

std::size_t FromUtf8(const std::string& text, wchar_t* utf16, std::size_t room)
{
    if (text.empty())
        return 0;
    const int size = static_cast<int>(text.size());
    return ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, utf16, static_cast<int>(room));
}
