#pragma once
#include "util/Handle.h"

#include <string>
#include <vector>

// Reads a text file line by line as the C runtime's fgets does in text mode: CR LF becomes
// LF, and a line longer than the buffer arrives in pieces of at most bufferSize - 1 bytes,
// each of which the readers handle as a line of its own. The bytes are not converted.
// Every reader of the directory files and the journal takes its records from here: a line
// that holds nothing but its line end is no record, for any of them.
class CDirectoryLineReader {
public:
    static constexpr size_t kDefaultBufferSize = 1024;

    explicit CDirectoryLineReader(size_t bufferSize = kDefaultBufferSize);

    bool Open(const std::wstring& path);
    // The next piece, with its line feed when the line ends in it; false at the end of the
    // file or on a read error.
    bool ReadPiece(std::string& piece);

    // The next record: the next piece that holds more than its line feed, without that
    // line feed. Empty lines are skipped.
    bool ReadRecord(std::string& record);
    // The next record converted from the thread's ANSI code page.
    bool ReadRecordText(std::wstring& record);
    // The line of the file (from 1) on which the last piece read begins; the pieces of a
    // long line share its number.
    int LineNumber() const { return m_lineNumber; }

    // A read error, not the end of the file, ended the reading.
    bool Failed() const;

private:
    int NextChar();

    size_t m_bufferSize;
    util::CStdFile m_file;
    int m_lineNumber = 0;
    bool m_atLineStart = true;
};

// A record's identifier as the C library's atoi reads it (leading blanks, an optional sign,
// the digits that follow; 0 without digits), held at the limits of int. The one rule of
// every reader of identifiers in the directory files.
int RecordId(const std::wstring& field);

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
