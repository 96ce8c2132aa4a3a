#pragma once
#include <string>

namespace util {

// One argument in double quotes as CommandLineToArgvW splits it back: inner quotes
// escaped, backslashes doubled only before a quote.
std::wstring QuoteArgument(const std::wstring& argument);

}  // namespace util
