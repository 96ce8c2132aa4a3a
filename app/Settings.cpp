#include "Settings.h"

#include <windows.h>

namespace settings {

const wchar_t kSection[] = L"dravlink.exe";
const wchar_t kPort[] = L"port";
const wchar_t kConfig[] = L"config";
const wchar_t kOverwriteJournal[] = L"OverwriteJournal";
const wchar_t kSetEdit[] = L"setedit";

const wchar_t kDefaultPort[] = L"COM1";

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
    return ::WritePrivateProfileStringW(kSection, key, value.c_str(), file.c_str()) != FALSE;
}

}  // namespace settings
