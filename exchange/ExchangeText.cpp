/*
 * Formats the PC's clock for the terminal and reads numbers out of its replies; neither function
 * keeps state.
 */
#include "ExchangeText.h"

#include <windows.h>

#include <climits>
#include <cstdio>

std::wstring LocalTimeStamp()
{
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    wchar_t text[32];
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%4.4d%2.2d%2.2d%2.2d%2.2d%2.2d", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond);
    return text;
}

int LeadingInteger(const std::wstring& text)
{
    std::size_t position = 0;
    const bool negative = !text.empty() && text[0] == L'-';
    if (!text.empty() && (text[0] == L'-' || text[0] == L'+'))
        position = 1;
    long long value = 0;
    for (; position < text.size() && text[position] >= L'0' && text[position] <= L'9'; ++position) {
        // Once past INT_MAX the value stops growing, so long long cannot overflow however many
        // digits follow; the limits below then apply. A sign alone gives 0.
        if (value <= INT_MAX)
            value = value * 10 + (text[position] - L'0');
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}
