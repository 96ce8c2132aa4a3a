#pragma once
#include <windows.h>

#include <string>

namespace util {

// Text in a code page (CP_THREAD_ACP for directory files, 1251 for the downloads) to UTF-16.
std::wstring FromCodePage(const std::string& bytes, UINT codePage);
// UTF-16 to a code page; characters it cannot represent become its default character.
std::string ToCodePage(const std::wstring& text, UINT codePage);

}  // namespace util
