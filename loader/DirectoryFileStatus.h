#pragma once
#include <cstdint>
#include <string>

// What the loader window knows of one directory file.
struct DirectoryFileStatus {
    int kind = -1;               // a DirectoryKind with a loader row
    std::wstring path;
    std::int64_t modifiedStamp = 0;
    int recordCount = -1;        // -1: not counted yet
    int fieldCount = -1;         // -1: the count came from counting lines
};

// The line counter stops here; a larger file is shown as "more than".
constexpr int kRecordCountLimit = 1000;

// Last-write time of a file as a 64-bit value; 0 when the file does not exist.
std::int64_t FileModificationStamp(const std::wstring& path);

// Counts the records of a file by lines (8192-byte pieces), up to the limit; empty lines
// are no records.
// Sets the field count to -1; a file that cannot be opened counts 0.
void CountRecordsByLines(DirectoryFileStatus& status);

// The row label: base text, then the count when there are records.
std::wstring DirectoryLabel(const std::wstring& baseText, const DirectoryFileStatus& status);
