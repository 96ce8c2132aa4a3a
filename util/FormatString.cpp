/*
 * Formats in two passes over the same arguments: the first measures the text, the second writes
 * it.
 */
#include "FormatString.h"

#include <cstdio>
#include <cwchar>

std::wstring FormatString(const wchar_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::wstring text = FormatStringV(format, arguments);
    va_end(arguments);
    return text;
}

std::wstring FormatStringV(const wchar_t* format, va_list arguments)
{
    // Measuring uses up a va_list, so it gets a copy.
    va_list counting;
    va_copy(counting, arguments);
    const int length = _vscwprintf(format, counting);
    va_end(counting);
    if (length <= 0)
        return std::wstring();
    std::wstring text(static_cast<size_t>(length), L'\0');
    // The extra character is the terminator, which lands on the string's own.
    _vsnwprintf(&text[0], text.size() + 1, format, arguments);
    return text;
}
