#pragma once
#include "util/Handle.h"

#include <string>
#include <vector>

// Reads a text file line by line as the C runtime's fgets does in text mode: CR LF becomes
// LF, and a line longer than the buffer arrives in pieces of at most bufferSize - 1 bytes,
// each of which the readers handle as a line of its own. The bytes are not converted.
class CDirectoryLineReader {
public:
    static constexpr size_t kDefaultBufferSize = 1024;

    explicit CDirectoryLineReader(size_t bufferSize = kDefaultBufferSize);

    bool Open(const std::wstring& path);
    // The next piece, with its line feed when the line ends in it; false at the end of the
    // file or on a read error.
    bool ReadPiece(std::string& piece);
    // The next piece converted from the thread's ANSI code page, without its one final
    // line feed; false at the end of the file or on a read error.
    bool ReadText(std::wstring& text);

    // A read error, not the end of the file, ended the reading.
    bool Failed() const;

private:
    int NextChar();

    size_t m_bufferSize;
    util::CStdFile m_file;
};

// Splits a line at every separator: empty fields count, the last one runs to the end.
template <class Text>
std::vector<Text> SplitFields(const Text& line, typename Text::value_type separator)
{
    std::vector<Text> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = line.find(separator, start);
        if (end == Text::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
}
