#pragma once
#include <cstddef>
#include <string>

// The link carries UTF-8; the component's texts are UTF-16. Lone surrogates have
// no UTF-8 form and become U+FFFD; embedded zero characters are kept.
std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

// The same into a string the caller keeps (its block reused) or a buffer the caller
// allocated: with no buffer, the length the text needs.
void ToUtf8(const wchar_t* text, std::size_t length, std::string& utf8);
std::size_t FromUtf8(const std::string& text, wchar_t* utf16, std::size_t room);
