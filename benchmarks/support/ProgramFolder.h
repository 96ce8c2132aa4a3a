#pragma once
#include "TempFolder.h"

#include <string>

// A program folder for the benchmarks that drive dravlink.exe: the program, its SQLite
// library and template copied in, a new project "shop.kvc" and its data folder. On
// failure false, with what failed.
bool MakeProgramFolderWithProject(const testing_support::TempFolder& folder, std::wstring& project,
                                  std::string& failure);
