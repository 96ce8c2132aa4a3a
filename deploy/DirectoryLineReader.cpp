/*
 * Reads a text file in buffer-sized pieces, converts them to wide text and splits text into
 * fields.
 */
#include "DirectoryLineReader.h"

#include <windows.h>

#include <cstring>

namespace {

// Includes the terminating zero, so a 1500-character line arrives as 1023 characters and then 477.
constexpr int kLineBuffer = 1024;

std::wstring FromThreadCodePage(const char* bytes, int length)
{
    // MultiByteToWideChar treats a zero length as an error.
    if (length == 0)
        return std::wstring();
    // The first call only measures; the second fills a string of that size.
    const int characters = ::MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, length, nullptr, 0);
    std::wstring text(characters, L'\0');
    ::MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, length, text.data(), characters);
    return text;
}

}  // namespace

bool CDirectoryLineReader::Open(const std::wstring& path)
{
    m_file.reset(::_wfopen(path.c_str(), L"rt"));
    return m_file != nullptr;
}

bool CDirectoryLineReader::ReadPiece(std::wstring& piece)
{
    char buffer[kLineBuffer];
    if (!m_file || !std::fgets(buffer, kLineBuffer, m_file.get()))
        return false;
    piece = FromThreadCodePage(buffer, static_cast<int>(std::strlen(buffer)));
    if (!piece.empty() && piece.back() == L'\n')
        piece.pop_back();
    return true;
}

std::vector<std::wstring> SplitFields(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> fields;
    size_t start = 0;
    for (size_t end = text.find(separator); end != std::wstring::npos; end = text.find(separator, start)) {
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // There is at least one field: "a;;b" gives "a", "", "b", and an empty text gives one empty
    // field.
    fields.push_back(text.substr(start));
    return fields;
}
