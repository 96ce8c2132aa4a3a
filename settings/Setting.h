#pragma once
#include <string>

// The settings of the loader and the configurator by name, a text, a flag or a number each. Each
// has one row in the table of Setting.cpp: its file, its key, its type and its default.
// The accessors read and write the process-wide settings files (Paths()) through
// Settings.h, at the moment they are called.
namespace settings {

enum class TextSetting {
    Port,        // dravlink.ini "port": the terminal's port
    Config,      // dravlink.ini "config": the current project
    FleetPorts,  // dravlink.ini "fleet_ports": the fleet window's ports added by hand
};

enum class FlagSetting {
    OverwriteJournal,  // dravlink.ini "OverwriteJournal": a download replaces the journal file
    SetEdit,           // korvanet.ini "setedit": the loader window offers the configurator
    AutoExchange,      // dravlink.ini "AutoExchange": the fleet window's "Автообмен" is ticked
    AutoClearJournal,  // dravlink.ini "AutoClearJournal": an automatic cycle clears the terminal's journal
};

enum class IntSetting {
    ArchiveDays,      // dravlink.ini "ArchiveDays": days a journal's archive copy is kept; 0: no archive
    AutoPollSeconds,  // dravlink.ini "AutoPollSeconds": how often the automatic exchange looks at each port
};

std::wstring Read(TextSetting setting);
bool Read(FlagSetting setting);
// Anything but a number of up to six digits gives the default.
int Read(IntSetting setting);
bool Write(TextSetting setting, const std::wstring& value);
bool Write(FlagSetting setting, bool value);

}  // namespace settings
