/*
 * Both directions convert in two calls, one to measure and one to fill. Lengths are passed
 * explicitly, so embedded nulls are kept and no terminator is counted.
 */
#include "CodePage.h"

namespace util {

std::wstring FromCodePage(const std::string& bytes, UINT codePage)
{
    // The system call rejects a length of 0, so empty text is answered here.
    if (bytes.empty())
        return std::wstring();
    const int size = static_cast<int>(bytes.size());
    const int length = ::MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    std::wstring text(static_cast<size_t>(length), L'\0');
    if (length > 0)
        ::MultiByteToWideChar(codePage, 0, bytes.data(), size, &text[0], length);
    return text;
}

std::string ToCodePage(const std::wstring& text, UINT codePage)
{
    if (text.empty())
        return std::string();
    const int size = static_cast<int>(text.size());
    const int length = ::WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(length), '\0');
    // A failed measurement gives 0, and the caller gets an empty string.
    if (length > 0)
        ::WideCharToMultiByte(codePage, 0, text.data(), size, &bytes[0], length, nullptr, nullptr);
    return bytes;
}

}  // namespace util
