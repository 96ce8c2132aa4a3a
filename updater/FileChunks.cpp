/*
 * Reads files whole and turns their bytes into hex texts of limited length.
 */
#include "updater/FileChunks.h"

#include "util/Handle.h"

#include <windows.h>

#include <algorithm>

namespace updater {

std::vector<std::wstring> HexChunks(const std::string& bytes)
{
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    std::vector<std::wstring> chunks;
    for (size_t start = 0; start < bytes.size(); start += kChunkBytes) {
        // The last chunk may be shorter: 250 bytes give chunks of 100, 100 and 50 bytes, that is
        // 200, 200 and 100 digits.
        const size_t end = std::min(bytes.size(), start + kChunkBytes);
        std::wstring chunk;
        chunk.reserve((end - start) * 2);
        for (size_t i = start; i < end; ++i) {
            // Made unsigned first, as a char above 0x7F may be negative and would give a wrong
            // index. 0xE4 becomes "E4".
            const unsigned char byte = static_cast<unsigned char>(bytes[i]);
            chunk.push_back(kDigits[byte >> 4]);
            chunk.push_back(kDigits[byte & 0x0F]);
        }
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

bool FileExists(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool ReadWholeFile(const std::wstring& path, std::string& bytes)
{
    // Only shared for reading, so opening fails while another program has the file open for
    // writing.
    const util::CFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    // Cleared only once the file is open: a failed open leaves the caller's bytes alone, a failed
    // read leaves the part read so far.
    bytes.clear();
    char block[64 * 1024];
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file.Get(), block, sizeof(block), &read, nullptr))
            return false;
        // A successful read of no bytes marks the end of the file, so an empty file succeeds with
        // no bytes.
        if (read == 0)
            return true;
        bytes.append(block, read);
    }
}

}  // namespace updater
