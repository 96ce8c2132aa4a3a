#pragma once
#include <windows.h>

#include <string>

// Where the configuration database goes on the terminal.
extern const wchar_t kTerminalDatabasePath[];
// The updater, looked for in the program folder.
extern const wchar_t kUpdaterFileName[];

// "program" /p port /u "database" \Application\Pelvor\mainbase.db. A port that would
// split into several arguments is quoted, so that it stays the one value of /p.
std::wstring UpdaterCommandLine(const std::wstring& program, const std::wstring& port,
                                const std::wstring& databasePath);

struct UpdaterRun {
    bool started = false;
    DWORD exitCode = 0;
};

// Starts the updater in a console of its own and waits for its end without a time limit.
// Meanwhile the messages of this thread are handled, so its windows keep painting and
// their timers keep running; input reaches only the windows that are enabled.
UpdaterRun RunUpdaterProcess(const std::wstring& program, const std::wstring& commandLine);
