#pragma once
#include <string>

// The link carries UTF-8; the component's texts are UTF-16. Lone surrogates have
// no UTF-8 form and become U+FFFD; embedded zero characters are kept.
std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);
