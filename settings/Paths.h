#pragma once
#include "catalog/Directories.h"

#include <string>

// The process-wide path values: the program folder, the settings files and every
// file path derived from the current configuration project.
struct PathValues : DirectoryPaths {
    std::wstring programFolder;              // always ends with a backslash
    std::wstring loaderSettingsFile;         // dravlink.ini
    std::wstring configuratorSettingsFile;   // korvanet.ini
    std::wstring projectPath;                // empty when no project is open
    std::wstring dataFolder;
};

PathValues& Paths();

struct SplitPathParts {
    std::wstring drive;   // "D:" or empty
    std::wstring folder;  // up to and including the last backslash, or empty
    std::wstring name;    // file name without extension
    std::wstring extension;
};

SplitPathParts SplitPath(const std::wstring& path);

// Folder of a program path up to and including its last backslash; ".\" without one.
std::wstring ProgramFolderOf(const std::wstring& programPath);

// Sets the program folder and the two settings files beside the program.
void SetProgramPaths(const std::wstring& programPath);

// Sets the current project path and every value derived from it.
void SetProjectPaths(const std::wstring& projectPath);

// Creates the "Files" folder beside a project; one that exists or cannot be made is
// left to the exchange or command that needs it.
void CreateProjectFilesFolder(const std::wstring& projectPath);

// The directories of the loader window's rows, 0 operations .. 6 document plan; any other
// number gives an empty path and false.
bool GetDirectoryPath(int directory, std::wstring& path);
