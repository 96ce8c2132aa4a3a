#pragma once
#include <string>

// Where a file sent to the terminal is kept: its terminal path below the state
// folder, each backslash (or slash) a folder ("\Application\x.db" ->
// "<folder>\Application\x.db"). Empty when the path would leave the folder or could
// name something else than a file in it: "." or ".." parts, a drive, a share, a
// device name, a colon, wildcards, control characters, empty parts, or a name
// ending in a dot or a space (Windows drops those).
std::wstring StatePathOfTerminalFile(const std::wstring& stateFolder, const std::wstring& terminalPath);
