/*
 * Keeps dated copies of downloaded journals and deletes the old ones. CJournalArchiveCopy goes
 * through Open, Write and Commit: Open takes the name with an empty file, Commit puts the written
 * bytes over it, and the destructor removes it if Commit did not succeed. PruneJournalArchive
 * later reads a copy's age from its folder and file name, so the formats written by Open and
 * parsed by TimeOfCopy must change together.
 */
#include "JournalArchive.h"

#include <cwchar>
#include <cwctype>
#include <vector>

namespace {

// FILETIME counts in steps of 100 ns.
const ULONGLONG kTicksPerSecond = 10000000;

bool Digits(const std::wstring& text, size_t from, size_t count)
{
    if (text.size() < from + count)
        return false;
    for (size_t i = from; i < from + count; ++i)
        if (!std::iswdigit(text[i]))
            return false;
    return true;
}

// The caller has checked the characters with Digits; std::stoi would throw where no number begins.
int Number(const std::wstring& text, size_t from, size_t count)
{
    return std::stoi(text.substr(from, count));
}

// The local time a copy's folder and name give; false for any other folder or name.
bool TimeOfCopy(const std::wstring& folder, const std::wstring& name, ULONGLONG& time)
{
    // The length checks come before the indexing they guard. Folder "2024-03-05" with
    // "141530_COM3.txt" gives 14:15:30 on that day.
    if (folder.size() != 10 || !Digits(folder, 0, 4) || folder[4] != L'-' || !Digits(folder, 5, 2) ||
        folder[7] != L'-' || !Digits(folder, 8, 2) || !Digits(name, 0, 6) || name.size() < 7 || name[6] != L'_')
        return false;
    SYSTEMTIME at = {};
    at.wYear = static_cast<WORD>(Number(folder, 0, 4));
    at.wMonth = static_cast<WORD>(Number(folder, 5, 2));
    at.wDay = static_cast<WORD>(Number(folder, 8, 2));
    at.wHour = static_cast<WORD>(Number(name, 0, 2));
    at.wMinute = static_cast<WORD>(Number(name, 2, 2));
    at.wSecond = static_cast<WORD>(Number(name, 4, 2));
    FILETIME file;
    // Refuses impossible dates such as month 13, so such a name is not taken for a copy.
    if (!::SystemTimeToFileTime(&at, &file))
        return false;
    time = (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    return true;
}

// Local time goes in unconverted here and in TimeOfCopy, which makes the two results comparable.
bool TimeOf(const SYSTEMTIME& at, ULONGLONG& time)
{
    FILETIME file;
    if (!::SystemTimeToFileTime(&at, &file))
        return false;
    time = (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    return true;
}

// The names in a folder matching the pattern: folders or files.
std::vector<std::wstring> Names(const std::wstring& pattern, bool folders)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const std::wstring name = found.cFileName;
        if (folder == folders && name != L"." && name != L"..")
            names.push_back(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

bool MakeFolder(const std::wstring& folder)
{
    return ::CreateDirectoryW(folder.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace

std::wstring JournalArchiveFolder(const std::wstring& dataFolder)
{
    return dataFolder + L"archive\\";
}

std::wstring SafeFileNamePart(const std::wstring& text)
{
    std::wstring safe = text;
    for (wchar_t& c : safe) {
        if (c < L' ' || std::wstring(L"\\/:*?\"<>|").find(c) != std::wstring::npos)
            c = L'_';
    }
    return safe;
}

CJournalArchiveCopy::~CJournalArchiveCopy()
{
    // Lets go of the file object first, then deletes the empty file that held the name.
    m_file.reset();
    if (!m_committed && !m_path.empty())
        ::DeleteFileW(m_path.c_str());
}

bool CJournalArchiveCopy::Open(const JournalArchiveSetup& setup, const SYSTEMTIME& now)
{
    wchar_t day[16], second[16];
    std::swprintf(day, 16, L"%04u-%02u-%02u", now.wYear, now.wMonth, now.wDay);
    std::swprintf(second, 16, L"%02u%02u%02u", now.wHour, now.wMinute, now.wSecond);
    const std::wstring archive = JournalArchiveFolder(setup.dataFolder);
    const std::wstring folder = archive + day + L"\\";
    // CreateDirectoryW makes one level at a time, so the archive folder has to come first.
    if (!MakeFolder(archive) || !MakeFolder(folder))
        return false;
    const std::wstring stem = folder + second + L"_" + SafeFileNamePart(setup.name);
    // The name is taken by an empty file at once; Commit puts the copy over it.
    for (int n = 1; n < 1000; ++n) {
        // A second download in the same second gets "_2" before ".txt"; CREATE_NEW makes checking
        // and taking the name one step.
        const std::wstring path = stem + (n == 1 ? L"" : L"_" + std::to_wstring(n)) + L".txt";
        const HANDLE taken = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (taken == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS || ::GetLastError() == ERROR_ALREADY_EXISTS)
                continue;
            return false;
        }
        ::CloseHandle(taken);
        // Set only once the name is taken by this object: the destructor deletes m_path, which
        // must not be another download's copy.
        m_path = path;
        m_file = std::make_unique<CAtomicFile>(path);
        return m_file->Open();
    }
    return false;
}

bool CJournalArchiveCopy::Write(const std::string& bytes)
{
    return m_file && m_file->Write(bytes);
}

bool CJournalArchiveCopy::Commit()
{
    m_committed = m_file && m_file->Replace();
    return m_committed;
}

void PruneJournalArchive(const std::wstring& dataFolder, int days, const SYSTEMTIME& now)
{
    ULONGLONG limit = 0;
    if (days <= 0 || !TimeOf(now, limit))
        return;
    const ULONGLONG age = static_cast<ULONGLONG>(days) * 24 * 3600 * kTicksPerSecond;
    // The values are unsigned: without this the subtraction would wrap and every copy would look
    // old.
    if (limit < age)
        return;
    // With 7 days and now 15 March 12:00:00.000, the limit is 8 March 12:00:00.000: a copy of
    // 11:59:59 goes, one of 12:00:00 stays.
    limit -= age;
    const std::wstring archive = JournalArchiveFolder(dataFolder);
    for (const std::wstring& day : Names(archive + L"*", true)) {
        const std::wstring folder = archive + day + L"\\";
        for (const std::wstring& name : Names(folder + L"*.txt", false)) {
            ULONGLONG time = 0;
            if (TimeOfCopy(day, name, time) && time < limit)
                ::DeleteFileW((folder + name).c_str());
        }
        // A date folder goes once it is empty; the call fails while anything is left in it.
        ULONGLONG time = 0;
        // The made-up name passes the name test, so this asks only whether the folder is named as
        // a date.
        if (TimeOfCopy(day, L"000000_", time))
            ::RemoveDirectoryW(folder.c_str());
    }
}
