#pragma once
#include <cstddef>
#include <string>

// Cuts the received byte stream into lines: LF ends a line, a CR before it is
// dropped, empty lines are skipped.
class CFrameLineReader {
public:
    enum class Result { Line, NeedMore, TooLong };

    void Append(const char* data, std::size_t size);
    Result Next(std::string& line);
    // The bytes after the last line taken; the reader is empty afterwards.
    std::string TakeUnread();

private:
    std::string m_pending;
    std::size_t m_start = 0;  // lines before it are taken; dropped at the next Append
};
