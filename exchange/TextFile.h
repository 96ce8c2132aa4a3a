#pragma once
#include <cstdio>
#include <memory>
#include <string>

// A C runtime file in text mode (a line break reaches the disk as CR LF), closed when
// it goes out of scope.
struct TextFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TextFile = std::unique_ptr<std::FILE, TextFileCloser>;

// mode as for _wfopen, without the text-mode letter ("w+", "a+", "w"); empty on failure.
TextFile OpenTextFile(const std::wstring& path, const wchar_t* mode);

// A received line in Windows-1251 followed by a line break. The line is written whole
// however long it is. False when it could not be written (a full disk shows here or
// only at the close, the file being buffered).
bool WriteWindows1251Line(std::FILE* file, const std::wstring& line);

// Flushes and closes the file; false when anything written to it did not reach the disk.
bool CloseTextFile(TextFile& file);
