/*
 * Gives a test its own folder on disk and handles whole files as raw bytes. The constructor claims
 * a fresh directory and keeps its path, which the destructor uses to delete the tree; an empty
 * path marks a folder that could not be made. The free functions work on full paths and share no
 * state with the class.
 */
#include "TempFolder.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace testing_support {

TempFolder::TempFolder()
{
    // Shared by the instances of the process, so two folders made within the same clock tick still
    // get different names.
    static std::atomic<unsigned> counter{0};
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, temp);
    for (;;) {
        const std::wstring candidate = std::wstring(temp) + L"dravlink-test-" +
                                       std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                       std::to_wstring(::GetTickCount64()) + L"-" + std::to_wstring(++counter);
        if (::CreateDirectoryW(candidate.c_str(), nullptr)) {
            m_path = candidate;
            return;
        }
        // Only a name clash is worth another try, with the next counter value; another error would
        // repeat for ever.
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            return;
    }
}

TempFolder::~TempFolder()
{
    if (m_path.empty())
        return;
    // The overload with an error code reports a failed deletion here instead of throwing out of
    // the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(m_path), ignored);
}

std::wstring TempFolder::Write(const std::wstring& name, const std::string& bytes) const
{
    const std::wstring path = File(name);
    WriteFileBytes(path, bytes);
    return path;
}

std::string ReadFileBytes(const std::wstring& path)
{
    // Binary mode keeps CR LF as it is.
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::wstring> FilesIn(const std::wstring& folder)
{
    // A root such as "C:\" already ends in a separator and must not get a second one.
    const bool separated = !folder.empty() && (folder.back() == L'\\' || folder.back() == L'/');
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((folder + (separated ? L"*" : L"\\*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        // This also drops the entries "." and "..".
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(found.cFileName);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    // The search order depends on the file system, so sorting makes results comparable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testing_support
