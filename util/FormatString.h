#pragma once
#include <cstdarg>
#include <string>

// printf-style formatting into a text of exactly the needed length. The conversions are
// those of the Windows C runtime: %s takes a wide text.
std::wstring FormatString(const wchar_t* format, ...);
std::wstring FormatStringV(const wchar_t* format, va_list arguments);
