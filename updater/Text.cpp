/*
 * Small text helpers that split a text, compare it without regard to case and read its leading
 * number.
 */
#include "updater/Text.h"

#include <windows.h>

namespace updater {

std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> pieces;
    if (text.empty())
        return pieces;
    std::wstring::size_type start = 0;
    for (;;) {
        const std::wstring::size_type end = text.find(separator, start);
        if (end == std::wstring::npos)
            break;
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // With no separator left, start may equal the text's length; substr then gives the empty last
    // piece.
    pieces.push_back(text.substr(start));
    return pieces;
}

bool EqualsNoCase(const std::wstring& a, const std::wstring& b)
{
    // An ordinal comparison does not depend on the user's locale.
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                  TRUE) == CSTR_EQUAL;
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

int LeadingNumber(const std::wstring& text)
{
    // Capped so that a long run of digits cannot overflow.
    const int kLimit = 1000000;
    int value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        // "12a" gives 1, then 12, and stops at the letter. Below the cap a step reaches at most
        // 9999999, which fits an int.
        value = value * 10 + (c - L'0');
        if (value >= kLimit)
            return kLimit;
    }
    return value;
}

}  // namespace updater
