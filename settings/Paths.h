#pragma once
#include "catalog/ProjectFiles.h"

#include <string>

// What is process-wide: the program folder, the two settings files and the loader
// window's current project. Read by the windows and app/ alone; everything below them
// is handed the values it needs.
struct PathValues : ProjectFiles {
    std::wstring programFolder;              // always ends with a backslash
    std::wstring loaderSettingsFile;         // dravlink.ini
    std::wstring configuratorSettingsFile;   // korvanet.ini
};

PathValues& Paths();

// Folder of a program path up to and including its last backslash; ".\" without one.
std::wstring ProgramFolderOf(const std::wstring& programPath);

// Sets the program folder and the two settings files beside the program.
void SetProgramPaths(const std::wstring& programPath);

// Makes the project at projectPath the loader window's current project.
void SetProjectPaths(const std::wstring& projectPath);

// A loader row's directory of the current project (see ProjectFiles::LoaderRowPath).
bool GetDirectoryPath(int directory, std::wstring& path);

// The data folder of the project at projectPath (see ProjectFiles::CreateDataFolder).
void CreateProjectFilesFolder(const std::wstring& projectPath);
