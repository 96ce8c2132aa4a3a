#pragma once
#include <string>
#include <vector>

namespace updater {

// Splits at every separator; the rest after the last one is kept even when empty,
// and an empty text gives no pieces ("a;b;" -> "a", "b", "").
std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator);

bool EqualsNoCase(const std::wstring& a, const std::wstring& b);
bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix);

// The number written by the leading digits of a text; 0 when it starts with none.
int LeadingNumber(const std::wstring& text);

}  // namespace updater
