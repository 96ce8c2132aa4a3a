#include "Settings.h"

#include "util/AtomicFile.h"
#include "util/CodePage.h"
#include "util/Handle.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <vector>

namespace settings {

const wchar_t kSection[] = L"dravlink.exe";
const wchar_t kPort[] = L"port";
const wchar_t kConfig[] = L"config";
const wchar_t kOverwriteJournal[] = L"OverwriteJournal";
const wchar_t kArchiveDays[] = L"ArchiveDays";
const wchar_t kSetEdit[] = L"setedit";
const wchar_t kFleetPorts[] = L"fleet_ports";
const wchar_t kAutoExchange[] = L"AutoExchange";
const wchar_t kAutoClearJournal[] = L"AutoClearJournal";
const wchar_t kAutoPollSeconds[] = L"AutoPollSeconds";

const wchar_t kDefaultPort[] = L"COM1";

namespace {

const char kUtf16Mark[] = "\xFF\xFE";
const char kUtf8Mark[] = "\xEF\xBB\xBF";

bool ReadWholeFile(const std::wstring& path, std::string& bytes)
{
    const util::CStdFile file(_wfopen(path.c_str(), L"rb"));
    if (!file)
        return false;
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, file.Get())) > 0)
        bytes.append(buffer, read);
    return std::ferror(file.Get()) == 0;
}

bool FitsAnsiCodePage(const std::wstring& text)
{
    if (::GetACP() == CP_UTF8)
        return true;
    BOOL usedDefault = FALSE;
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0,
                          nullptr, &usedDefault);
    return !usedDefault;
}

// The profile functions keep the encoding of the file they write to: one that begins with
// a byte-order mark holds any text, an ANSI one only what the ANSI code page can (a
// project path "Склад Müller 東京" would come back as "Склад Muller ??"). New files are
// made UTF-16; an ANSI file becomes UTF-16, its entries kept, when a value needs it.
bool PrepareForValue(const std::wstring& file, const std::wstring& value)
{
    std::string bytes;
    const bool exists = ::GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (exists && !ReadWholeFile(file, bytes))
        return false;
    const bool unicode = bytes.rfind(kUtf16Mark, 0) == 0 || bytes.rfind(kUtf8Mark, 0) == 0;
    if (exists && (unicode || FitsAnsiCodePage(value)))
        return true;
    const std::wstring text = util::FromCodePage(bytes, CP_ACP);
    std::string converted = kUtf16Mark;
    converted.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return WriteFileAtomically(file, converted);
}

// A copy of a file's bytes in the temporary folder, deleted when it goes.
class CScratchCopy {
public:
    CScratchCopy() = default;
    ~CScratchCopy()
    {
        if (!m_path.empty())
            ::DeleteFileW(m_path.c_str());
    }
    CScratchCopy(const CScratchCopy&) = delete;
    CScratchCopy& operator=(const CScratchCopy&) = delete;

    bool Create(const std::string& bytes)
    {
        wchar_t folder[MAX_PATH + 1] = {};
        wchar_t path[MAX_PATH] = {};
        const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
        if (length == 0 || length > MAX_PATH || !::GetTempFileNameW(folder, L"kv_", 0, path))
            return false;
        m_path = path;
        util::CFileHandle file(
            ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        return file &&
               ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size() && ::CloseHandle(file.Release());
    }
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

}  // namespace

std::wstring ReadText(const std::wstring& file, const wchar_t* key, const std::wstring& defaultValue)
{
    // The keys the loader has always had are read into 1,024 characters; ours are read
    // whole, since a list cut short could end inside a number and still look valid.
    const bool whole = std::wcscmp(key, kFleetPorts) == 0;
    std::vector<wchar_t> buffer(1024);
    for (;;) {
        const DWORD length = ::GetPrivateProfileStringW(kSection, key, defaultValue.c_str(), buffer.data(),
                                                        static_cast<DWORD>(buffer.size()), file.c_str());
        // A value that filled the buffer may have been cut.
        if (!whole || length + 1 < buffer.size())
            return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

int ReadInt(const std::wstring& file, const wchar_t* key, int defaultValue)
{
    return static_cast<int>(::GetPrivateProfileIntW(kSection, key, defaultValue, file.c_str()));
}

// The profile functions rewrite the file in place, so a program ended half-way would leave
// it cut short: the value goes into a scratch copy, which then replaces the file whole.
bool WriteText(const std::wstring& file, const wchar_t* key, const std::wstring& value)
{
    std::string bytes;
    if (!PrepareForValue(file, value) || !ReadWholeFile(file, bytes))
        return false;
    CScratchCopy scratch;
    std::string changed;
    return scratch.Create(bytes) &&
           ::WritePrivateProfileStringW(kSection, key, value.c_str(), scratch.Path().c_str()) != FALSE &&
           ReadWholeFile(scratch.Path(), changed) && WriteFileAtomically(file, changed);
}

}  // namespace settings
