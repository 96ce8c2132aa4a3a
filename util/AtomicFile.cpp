#include "AtomicFile.h"

#include "util/Handle.h"

#include <windows.h>

#include <algorithm>
#include <utility>

namespace {

std::wstring FolderOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return L".";
    return path.substr(0, slash + 1);
}

// Deletes the temporary file unless it became the target.
class CTemporaryFile {
public:
    explicit CTemporaryFile(std::wstring path) : m_path(std::move(path)) {}
    CTemporaryFile(const CTemporaryFile&) = delete;
    CTemporaryFile& operator=(const CTemporaryFile&) = delete;
    ~CTemporaryFile()
    {
        if (!m_kept)
            ::DeleteFileW(m_path.c_str());
    }

    const std::wstring& Path() const { return m_path; }
    void Keep() { m_kept = true; }

private:
    std::wstring m_path;
    bool m_kept = false;
};

bool WriteAll(const std::wstring& path, const std::string& content)
{
    util::CFileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    size_t offset = 0;
    while (offset < content.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(content.size() - offset, 1u << 20));
        DWORD written = 0;
        if (!::WriteFile(file.Get(), content.data() + offset, chunk, &written, nullptr) || written == 0)
            return false;
        offset += written;
    }
    return ::CloseHandle(file.Release()) != FALSE;
}

}  // namespace

bool WriteFileAtomically(const std::wstring& path, const std::string& content)
{
    if (path.empty())
        return false;
    wchar_t temporaryPath[MAX_PATH] = {};
    if (!::GetTempFileNameW(FolderOf(path).c_str(), L"dlw", 0, temporaryPath))
        return false;
    CTemporaryFile temporary(temporaryPath);
    if (!WriteAll(temporary.Path(), content) || !ReplaceFileDurably(temporary.Path(), path))
        return false;
    temporary.Keep();
    return true;
}

bool ReplaceFileDurably(const std::wstring& finished, const std::wstring& target)
{
    const util::DurableReplaceCalls& calls = util::DurableReplaceSeam();
    {
        util::CFileHandle file(::CreateFileW(finished.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file || !calls.flush(file.Get()) || !::CloseHandle(file.Release()))
            return false;
    }
    return calls.move(finished.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

namespace util {

DurableReplaceCalls& DurableReplaceSeam()
{
    static DurableReplaceCalls calls;
    return calls;
}

}  // namespace util
