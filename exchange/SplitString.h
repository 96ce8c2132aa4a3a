#pragma once
#include <string>
#include <vector>

// Splits a text at every occurrence of one character. A text without the separator
// gives itself (nothing when it is empty); otherwise the piece after the last
// separator is kept even when it is empty.
void SplitString(const std::wstring& text, wchar_t separator, std::vector<std::wstring>& list);
