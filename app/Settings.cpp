#include "Settings.h"

#include "util/AtomicFile.h"
#include "util/CodePage.h"

#include <windows.h>

#include <cstdio>

namespace settings {

const wchar_t kSection[] = L"dravlink.exe";
const wchar_t kPort[] = L"port";
const wchar_t kConfig[] = L"config";
const wchar_t kOverwriteJournal[] = L"OverwriteJournal";
const wchar_t kSetEdit[] = L"setedit";

const wchar_t kDefaultPort[] = L"COM1";

namespace {

const char kUtf16Mark[] = "\xFF\xFE";
const char kUtf8Mark[] = "\xEF\xBB\xBF";

bool ReadWholeFile(const std::wstring& path, std::string& bytes)
{
    std::FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return false;
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, read);
    const bool whole = std::ferror(file) == 0;
    std::fclose(file);
    return whole;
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

}  // namespace

std::wstring ReadText(const std::wstring& file, const wchar_t* key, const std::wstring& defaultValue)
{
    wchar_t buffer[1024] = {};
    const DWORD length =
        ::GetPrivateProfileStringW(kSection, key, defaultValue.c_str(), buffer, 1024, file.c_str());
    return std::wstring(buffer, length);
}

int ReadInt(const std::wstring& file, const wchar_t* key, int defaultValue)
{
    return static_cast<int>(::GetPrivateProfileIntW(kSection, key, defaultValue, file.c_str()));
}

bool WriteText(const std::wstring& file, const wchar_t* key, const std::wstring& value)
{
    return PrepareForValue(file, value) &&
           ::WritePrivateProfileStringW(kSection, key, value.c_str(), file.c_str()) != FALSE;
}

}  // namespace settings
