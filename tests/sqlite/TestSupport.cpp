/*
 * Gives the tests temporary folders, scripted answers to message boxes and small file helpers. A
 * recorder works through one process-wide responder, installed when it is made and removed when it
 * ends, so only one should be alive at a time.
 */
#include "TestSupport.h"

#include <fstream>
#include <iterator>

namespace testsupport {

TempFolder::TempFolder()
{
    wchar_t folder[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, folder);
    // With 0 as its number GetTempFileNameW picks a unique name and creates a file under it. That
    // file has to go before a folder can take the name.
    wchar_t name[MAX_PATH] = {};
    ::GetTempFileNameW(folder, L"tst", 0, name);
    ::DeleteFileW(name);
    ::CreateDirectoryW(name, nullptr);
    m_path = std::wstring(name) + L"\\";
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(m_path), ignored);
}

MessageBoxRecorder::MessageBoxRecorder()
{
    // The responder keeps a pointer to this recorder, so the destructor has to remove it.
    framework::SetMessageBoxResponder(
        [this](HWND, const std::wstring& text, const std::wstring& caption, UINT flags) {
            m_boxes.push_back({text, caption, flags});
            if (m_answers.empty())
                return IDOK;
            const int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    framework::SetMessageBoxResponder(nullptr);
}

// "/build/db" becomes "Z:\build\db", while "C:/db" has no leading slash and becomes "C:\db".
std::wstring BuildTreePath(const char* cmakePath)
{
    std::wstring path;
    for (const char* c = cmakePath; *c; ++c)
        path += *c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*c));
    if (!path.empty() && path[0] == L'\\')
        path = L"Z:" + path;
    return path;
}

// A missing file gives the same empty string as an empty one; FileExists tells them apart.
std::string ReadBytes(const std::wstring& path)
{
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    file << bytes;
}

// True for folders as well as files.
bool FileExists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::wstring> FindFiles(const std::wstring& pattern)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(found.cFileName);
    while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

}  // namespace testsupport
