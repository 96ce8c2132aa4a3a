/*
 * Gives a test a folder on a small file system and uses up the free space there. The constructor
 * leaves either a folder in m_path or a text in m_reason, and the destructor removes the folder
 * with the filler in it. Fill() writes large chunks, then single bytes, and then tries a new file
 * to see that nothing more fits.
 */
#include "FullDisk.h"

#include "TempFolder.h"

#include <windows.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace testing_support {

namespace {

// Writes chunks of the size until one is refused; false when not even the first fits.
void WriteUntilRefused(HANDLE file, DWORD size)
{
    const std::vector<char> chunk(size, 'f');
    DWORD written = 0;
    while (::WriteFile(file, chunk.data(), size, &written, nullptr) && written == size) {
    }
}

bool OneByteFits(const std::wstring& path)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // The flush is part of the answer: a byte that was accepted but cannot be stored counts as not
    // fitting.
    const bool fits = ::WriteFile(file, "x", 1, &written, nullptr) && written == 1 && ::FlushFileBuffers(file);
    ::CloseHandle(file);
    ::DeleteFileW(path.c_str());
    return fits;
}

}  // namespace

FullDisk::FullDisk()
{
    wchar_t value[MAX_PATH] = {};
    if (!::GetEnvironmentVariableW(L"DRAV_FULL_DISK", value, MAX_PATH)) {
        m_reason = "DRAV_FULL_DISK is not set: run the test through ctest, which mounts the file system";
        return;
    }
    std::wstring root = value;
    for (wchar_t& c : root) {
        if (c == L'/')
            c = L'\\';
    }
    // Any text in this file becomes the reason as it stands.
    const std::string notMounted = ReadFileBytes(root + L"\\not-mounted.txt");
    if (!notMounted.empty()) {
        m_reason = notMounted;
        return;
    }
    // Counts up from the process id past names in use: in process 1200 a second object gets
    // disk-1201 while disk-1200 exists.
    for (unsigned number = ::GetCurrentProcessId();; ++number) {
        const std::wstring candidate = root + L"\\disk-" + std::to_wstring(number);
        if (::CreateDirectoryW(candidate.c_str(), nullptr)) {
            m_path = candidate;
            return;
        }
        // Another number helps only against a taken name; a lasting error would keep the loop
        // running.
        if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            m_reason = "the file system named by DRAV_FULL_DISK cannot be used";
            return;
        }
    }
}

FullDisk::~FullDisk()
{
    if (m_path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(m_path), ignored);
}

bool FullDisk::Fill()
{
    HANDLE filler = ::CreateFileW(File(L"filler").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (filler == INVALID_HANDLE_VALUE)
        return false;
    WriteUntilRefused(filler, 64 * 1024);
    // The 64 KiB chunks can stop with less than a chunk still free; single bytes take that rest.
    WriteUntilRefused(filler, 1);
    ::CloseHandle(filler);
    return !OneByteFits(File(L"probe"));
}

}  // namespace testing_support
