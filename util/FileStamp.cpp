/*
 * Takes a stamp of a file from its size, last write time and a hash of its content, so that two
 * stamps can be compared to detect a change. The whole file is read each time.
 */
#include "FileStamp.h"

#include "util/Handle.h"

#include <vector>

namespace util {

FileStamp FileStamp::Of(const std::wstring& path)
{
    FileStamp stamp;
    // Full sharing lets the file be opened while another program writes to it, renames it or
    // deletes it.
    const CFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file || !::GetFileInformationByHandle(file.Get(), &information)) {
        // Attributes can often be read when opening fails, which tells a file that is there from a
        // missing one.
        stamp.unreadable = ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
        return stamp;
    }
    stamp.size = (static_cast<ULONGLONG>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    stamp.lastWrite = (static_cast<ULONGLONG>(information.ftLastWriteTime.dwHighDateTime) << 32) |
                      information.ftLastWriteTime.dwLowDateTime;
    // FNV-1a over the content.
    ULONGLONG hash = 14695981039346656037ull;
    std::vector<unsigned char> buffer(1u << 16);
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
            // A fresh stamp drops the size and time already filled in, so failed reads compare
            // equal whatever those were.
            FileStamp failed;
            failed.unreadable = true;
            return failed;
        }
        if (read == 0)
            break;
        for (DWORD i = 0; i < read; ++i)
            hash = (hash ^ buffer[i]) * 1099511628211ull;
    }
    stamp.hash = hash;
    stamp.exists = true;
    return stamp;
}

bool FileStamp::operator==(const FileStamp& other) const
{
    // The same content with a new write time still counts as different.
    return exists == other.exists && unreadable == other.unreadable && size == other.size && lastWrite == other.lastWrite && hash == other.hash;
}

}  // namespace util
