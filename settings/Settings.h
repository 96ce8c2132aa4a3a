#pragma once
#include <string>

// Plain INI settings, read and written through the Windows profile functions at
// the moment they are needed: nothing is cached. Files that the program creates are
// UTF-16 with a byte-order mark, so that a value keeps every character. The program
// asks for its settings by name (Setting.h); the keys are for that table and for a
// settings file of another program folder.
namespace settings {

extern const wchar_t kSection[];     // "dravlink.exe", in both settings files
extern const wchar_t kPort[];
extern const wchar_t kConfig[];
extern const wchar_t kOverwriteJournal[];
extern const wchar_t kArchiveDays[];
extern const wchar_t kSetEdit[];
extern const wchar_t kFleetPorts[];  // the fleet window's ports added by hand
extern const wchar_t kAutoExchange[];
extern const wchar_t kAutoClearJournal[];
extern const wchar_t kAutoPollSeconds[];

extern const wchar_t kDefaultPort[];

// Values of kFleetPorts are read whole; those of the other keys up to 1,023 characters.
std::wstring ReadText(const std::wstring& file, const wchar_t* key, const std::wstring& defaultValue);
int ReadInt(const std::wstring& file, const wchar_t* key, int defaultValue);
bool WriteText(const std::wstring& file, const wchar_t* key, const std::wstring& value);

}  // namespace settings
