#pragma once
#include <string>
#include <vector>

// What the shell runs for a double-click on a project file: dravlink.exe "<path>". When
// the only argument after the program names an existing ".kvc" file, its full path (the
// loader window then opens on it); anything else is a command line, so empty.
std::wstring ProjectFileArgument(const std::vector<std::wstring>& arguments);
