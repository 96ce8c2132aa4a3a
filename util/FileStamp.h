#pragma once
#include <windows.h>

#include <string>

namespace util {

// What a file held when it was read, so that a write by another program since shows: the
// size, the last-write time and a hash of the content (a change within the clock's tick
// keeps the time and may keep the size).
struct FileStamp {
    bool exists = false;
    bool unreadable = false;  // there, but held by another program: nothing can be told
    ULONGLONG size = 0;
    ULONGLONG lastWrite = 0;
    ULONGLONG hash = 0;

    // A missing file gives a stamp that "exists" nothing; an unreadable one says so.
    static FileStamp Of(const std::wstring& path);
    bool operator==(const FileStamp& other) const;
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

}  // namespace util
