/*
 * Gives a test its own folder under the system's temporary path, fills it with files on request
 * and removes it on destruction. Setup failures throw, while cleanup ignores errors, so a file
 * still held open can leave the folder behind.
 */
#include "TempFolder.h"

#include <stdexcept>

CTempFolder::CTempFolder()
{
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    static unsigned counter = 0;
    // The counter is shared by all instances, so process 4120 gets names ending in 4120_1, then
    // 4120_2. A name left by an earlier process with the same ID is skipped; any other error ends
    // the loop.
    for (;;) {
        path_ = std::wstring(temp) + L"dravpush_test_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
                std::to_wstring(++counter);
        if (::CreateDirectoryW(path_.c_str(), nullptr))
            return;
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot create a temporary folder");
    }
}

CTempFolder::~CTempFolder()
{
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((path_ + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            // Subfolders are not entered, and RemoveDirectoryW removes only empty ones.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                ::RemoveDirectoryW(File(name).c_str());
            else
                ::DeleteFileW(File(name).c_str());
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(path_.c_str());
}

std::wstring CTempFolder::Write(const std::wstring& name, const std::string& bytes) const
{
    const std::wstring path = File(name);
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                      nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create a test file");
    DWORD written = 0;
    const BOOL ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    // Empty content passes, as zero bytes written equals a size of zero.
    if (!ok || written != bytes.size())
        throw std::runtime_error("cannot write a test file");
    return path;
}
