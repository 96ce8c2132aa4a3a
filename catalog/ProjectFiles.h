#pragma once
#include "catalog/Directories.h"

#include <string>

struct SplitPathParts {
    std::wstring drive;   // "D:" or empty
    std::wstring folder;  // up to and including the last backslash, or empty
    std::wstring name;    // file name without extension
    std::wstring extension;
};

SplitPathParts SplitPath(const std::wstring& path);

// The files of one configuration project: the project file, its data folder and every
// directory, journal and info table path derived from the project's name. A value: the
// loader window, a command-line run and each fleet job hold their own.
struct ProjectFiles : DirectoryPaths {
    std::wstring projectPath;  // empty when no project is open
    std::wstring dataFolder;   // ends with a backslash

    ProjectFiles() = default;
    // "D:\shop\main.kvc": data folder "D:\shop\files\", "D:\shop\files\main_opers.ux3", ...
    explicit ProjectFiles(const std::wstring& projectPath);

    const std::wstring& PathOf(DirectoryKind kind) const;
    std::wstring& PathOf(DirectoryKind kind);

    // The directories of the loader window's rows, 0 operations .. 6 document plan; any
    // other number gives an empty path and false.
    bool LoaderRowPath(int directory, std::wstring& path) const;

    // Creates the "Files" folder beside the project; one that exists or cannot be made is
    // left to the exchange or command that needs it.
    void CreateDataFolder() const;
};
