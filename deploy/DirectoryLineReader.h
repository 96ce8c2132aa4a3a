#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Reads a directory file the way every directory reader does: text mode, lines fetched
// into a 1024-byte buffer (a longer line arrives as several pieces), each piece converted
// from the thread's ANSI code page.
class CDirectoryLineReader {
public:
    // False when the file cannot be opened for reading.
    bool Open(const std::wstring& path);

    // The next piece without its one final line feed; false at the end of the file.
    // Empty pieces are returned too: the caller decides whether to skip them.
    bool ReadPiece(std::wstring& piece);

private:
    struct FileCloser {
        void operator()(FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<FILE, FileCloser> m_file;
};

// Splits a text at every separator; empty fields count, the last one runs to the end.
std::vector<std::wstring> SplitFields(const std::wstring& text, wchar_t separator);
