/*
 * Ties each named setting to its file, key and default through one table. A Read or Write finds
 * its row by type and enumerator, takes the file's path from Paths() at that moment and leaves the
 * file access to Settings.h. SetProgramPaths must have run before, since until then both file
 * names are empty.
 */
#include "Setting.h"

#include "Paths.h"
#include "Settings.h"

#include <cwchar>

namespace settings {

namespace {

enum class File { Loader, Configurator };
enum class Type { Text, Flag, Int };  // a flag is stored as an integer: "1" or "0" when written

struct SettingRow {
    Type type;
    int setting;  // a TextSetting, a FlagSetting or an IntSetting, by the type
    File file;
    const wchar_t* key;
    const wchar_t* defaultValue;
};

constexpr int Id(TextSetting setting) { return static_cast<int>(setting); }
constexpr int Id(FlagSetting setting) { return static_cast<int>(setting); }
constexpr int Id(IntSetting setting) { return static_cast<int>(setting); }

const SettingRow kSettings[] = {
    {Type::Text, Id(TextSetting::Port), File::Loader, kPort, kDefaultPort},
    {Type::Text, Id(TextSetting::Config), File::Loader, kConfig, L""},
    {Type::Text, Id(TextSetting::FleetPorts), File::Loader, kFleetPorts, L""},
    {Type::Flag, Id(FlagSetting::OverwriteJournal), File::Loader, kOverwriteJournal, L"1"},
    {Type::Flag, Id(FlagSetting::SetEdit), File::Configurator, kSetEdit, L"0"},
    {Type::Flag, Id(FlagSetting::AutoExchange), File::Loader, kAutoExchange, L"0"},
    {Type::Flag, Id(FlagSetting::AutoClearJournal), File::Loader, kAutoClearJournal, L"0"},
    {Type::Int, Id(IntSetting::ArchiveDays), File::Loader, kArchiveDays, L"30"},
    {Type::Int, Id(IntSetting::AutoPollSeconds), File::Loader, kAutoPollSeconds, L"5"},
};

// Every enumerator has its row.
const SettingRow& RowOf(Type type, int setting)
{
    // The type has to match as well, because the enumerators overlap: Port, OverwriteJournal and
    // ArchiveDays are all 0.
    for (const SettingRow& row : kSettings)
        if (row.type == type && row.setting == setting)
            return row;
    // Not reached while the table is complete; it gives the function a valid reference to return.
    return kSettings[0];
}

const std::wstring& FileOf(const SettingRow& row)
{
    return row.file == File::Loader ? Paths().loaderSettingsFile : Paths().configuratorSettingsFile;
}

}  // namespace

std::wstring Read(TextSetting setting)
{
    const SettingRow& row = RowOf(Type::Text, Id(setting));
    return ReadText(FileOf(row), row.key, row.defaultValue);
}

bool Read(FlagSetting setting)
{
    const SettingRow& row = RowOf(Type::Flag, Id(setting));
    // The table holds defaults as text, so L"1" is turned into 1 first. Any stored integer other
    // than 0 reads as true.
    return ReadInt(FileOf(row), row.key, static_cast<int>(std::wcstol(row.defaultValue, nullptr, 10))) != 0;
}

int Read(IntSetting setting)
{
    // Read as text: a value mistyped by hand must not turn the feature off as 0 would.
    const SettingRow& row = RowOf(Type::Int, Id(setting));
    const std::wstring text = ReadText(FileOf(row), row.key, row.defaultValue);
    // Six digits always fit an int. "999999" and "0" are taken as they are, while "1000000", "-5"
    // and "5s" give the default.
    const bool number = !text.empty() && text.size() <= 6 &&
                        text.find_first_not_of(L"0123456789") == std::wstring::npos;
    return static_cast<int>(std::wcstol(number ? text.c_str() : row.defaultValue, nullptr, 10));
}

bool Write(TextSetting setting, const std::wstring& value)
{
    const SettingRow& row = RowOf(Type::Text, Id(setting));
    return WriteText(FileOf(row), row.key, value);
}

bool Write(FlagSetting setting, bool value)
{
    const SettingRow& row = RowOf(Type::Flag, Id(setting));
    return WriteText(FileOf(row), row.key, value ? L"1" : L"0");
}

}  // namespace settings
