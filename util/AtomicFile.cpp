#include "AtomicFile.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <utility>

namespace {

constexpr wchar_t kPrefix[] = L"~dl";
constexpr wchar_t kSuffix[] = L".tmp";
constexpr size_t kHexDigits = 8;
constexpr size_t kBufferSize = 64 * 1024;
// Another program reading the target (open, though not for deletion) holds up the move
// while it reads; the move is tried again for this long.
constexpr ULONGLONG kMoveRetryMs = 2000;
constexpr DWORD kMovePauseMs = 20;

// The folder part of a path with its separator; empty for a bare name.
std::wstring FolderOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/:");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

bool IsTemporaryName(const std::wstring& name)
{
    const size_t prefix = std::size(kPrefix) - 1;
    const size_t suffix = std::size(kSuffix) - 1;
    return name.size() == prefix + kHexDigits + suffix && name.compare(0, prefix, kPrefix) == 0 &&
           _wcsicmp(name.c_str() + prefix + kHexDigits, kSuffix) == 0 &&
           std::all_of(name.begin() + prefix, name.begin() + prefix + kHexDigits,
                       [](wchar_t c) { return std::iswxdigit(c) != 0; });
}

// Temporary files of processes that ended before their move. Its writer holds a file
// open for writing, sharing only its deletion, until it is in place: an open that shares
// nothing but deletion fails then, so a file being written or being moved stays.
void DeleteLeftovers(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((folder + kPrefix + L"*" + kSuffix).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsTemporaryName(found.cFileName))
            ::CloseHandle(::CreateFileW((folder + found.cFileName).c_str(), DELETE, FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

std::wstring TemporaryName(unsigned number)
{
    wchar_t digits[kHexDigits + 1] = {};
    swprintf(digits, std::size(digits), L"%08x", number);
    return std::wstring(kPrefix) + digits + kSuffix;
}

// Moves a flushed file into the target's place with write-through.
bool MoveIntoPlace(const std::wstring& finished, const std::wstring& target)
{
    const ULONGLONG end = ::GetTickCount64() + kMoveRetryMs;
    for (;;) {
        if (util::DurableReplaceSeam().move(finished.c_str(), target.c_str(),
                                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = ::GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || ::GetTickCount64() >= end)
            return false;
        ::Sleep(kMovePauseMs);
    }
}

bool WriteAll(HANDLE file, const char* data, size_t size)
{
    while (size > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 20));
        DWORD written = 0;
        if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// Everything from the file's current position on into the other file.
bool CopyRest(HANDLE from, CAtomicFile& to)
{
    std::string chunk(kBufferSize, '\0');
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(from, chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr))
            return false;
        if (read == 0)
            return true;
        if (!to.Write(chunk.substr(0, read)))
            return false;
    }
}

}  // namespace

CAtomicFile::CAtomicFile(std::wstring target) : m_target(std::move(target)) {}

CAtomicFile::~CAtomicFile()
{
    m_file.Reset();
    if (!m_path.empty() && !m_kept)
        ::DeleteFileW(m_path.c_str());
}

bool CAtomicFile::Open()
{
    if (m_target.empty() || m_file || !m_path.empty())
        return false;
    const std::wstring folder = FolderOf(m_target);
    DeleteLeftovers(folder);
    static std::atomic<unsigned> counter{0};
    const unsigned seed = (::GetCurrentProcessId() << 16) ^ ::GetTickCount();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring path = folder + TemporaryName(seed + 0x9E3779B9u * ++counter);
        // Shared for deletion only, which the move needs; see DeleteLeftovers.
        m_file.Reset(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                   CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (m_file) {
            m_path = path;
            return true;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return false;
    }
    return false;
}

bool CAtomicFile::Write(const std::string& bytes)
{
    if (!m_file || m_failed)
        return false;
    m_buffer += bytes;
    return m_buffer.size() < kBufferSize || Flush();
}

bool CAtomicFile::Flush()
{
    if (!m_file || m_failed)
        return false;
    m_failed = !WriteAll(m_file.Get(), m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    return !m_failed;
}

// The file stays open through the move, so no other writer's clean-up can take it.
bool CAtomicFile::Replace()
{
    if (!Flush() || !util::DurableReplaceSeam().flush(m_file.Get()) || !MoveIntoPlace(m_path, m_target))
        return false;
    m_kept = true;
    return ::CloseHandle(m_file.Release()) != FALSE;
}

bool CAtomicFile::Append()
{
    if (!Flush() || ::SetFilePointer(m_file.Get(), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return false;
    CAtomicFile combined(m_target);
    if (!combined.Open())
        return false;
    {
        // Closed again before the move: an open file cannot be replaced.
        const util::CFileHandle earlier(::CreateFileW(m_target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!earlier && ::GetLastError() != ERROR_FILE_NOT_FOUND)
            return false;
        if (earlier && !CopyRest(earlier.Get(), combined))
            return false;
    }
    return CopyRest(m_file.Get(), combined) && combined.Replace();
}

bool WriteFileAtomically(const std::wstring& path, const std::string& content)
{
    CAtomicFile file(path);
    return file.Open() && file.Write(content) && file.Replace();
}

bool CopyFileAtomically(const std::wstring& source, const std::wstring& target)
{
    const util::CFileHandle from(
        ::CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    CAtomicFile to(target);
    return from && to.Open() && CopyRest(from.Get(), to) && to.Replace();
}

bool ReplaceFileDurably(const std::wstring& finished, const std::wstring& target)
{
    util::CFileHandle file(::CreateFileW(finished.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || !util::DurableReplaceSeam().flush(file.Get()) || !::CloseHandle(file.Release()))
        return false;
    return MoveIntoPlace(finished, target);
}

namespace util {

DurableReplaceCalls& DurableReplaceSeam()
{
    static DurableReplaceCalls calls;
    return calls;
}

}  // namespace util
