/*
 * Converts a line to the bytes to store: "a\nb" becomes "a\r\nb\r\n", and an empty line just
 * "\r\n".
 */
#include "TextFile.h"

#include "util/CodePage.h"

std::string Windows1251Line(const std::wstring& line)
{
    const std::string bytes = util::ToCodePage(line, 1251);
    std::string stored;
    stored.reserve(bytes.size() + 2);
    for (const char c : bytes) {
        if (c == '\n')
            stored += '\r';
        stored += c;
    }
    return stored + "\r\n";
}
