#pragma once
#include <string>

// The PC's local time as the terminal takes it with "303": year, month, day, hour,
// minute and second in fourteen digits ("%4.4d%2.2d%2.2d%2.2d%2.2d%2.2d").
std::wstring LocalTimeStamp();

// A number as the terminal writes it: an optional sign and the leading digits, 0
// when there are none; anything after the digits is ignored. Values beyond the
// range of int stop at its limits.
int LeadingInteger(const std::wstring& text);
