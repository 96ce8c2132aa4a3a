/*
 * Keeps one shared set of path values and derives them from two inputs: the program's path gives
 * the settings files, the project's path gives the data folder and each directory's file.
 * SetProjectPaths must run before GetDirectoryPath can give a path of that project, and again
 * whenever the project changes.
 */
#include "Paths.h"

#include <windows.h>

PathValues& Paths()
{
    static PathValues values;
    return values;
}

SplitPathParts SplitPath(const std::wstring& path)
{
    SplitPathParts parts;
    std::wstring rest = path;
    // "D:\Work\shop.v2.dat" splits into "D:", "\Work\", "shop.v2" and ".dat"; the four parts
    // joined give the path back.
    if (rest.size() >= 2 && rest[1] == L':') {
        parts.drive = rest.substr(0, 2);
        rest.erase(0, 2);
    }
    const size_t lastSeparator = rest.find_last_of(L"\\/");
    if (lastSeparator != std::wstring::npos) {
        parts.folder = rest.substr(0, lastSeparator + 1);
        rest.erase(0, lastSeparator + 1);
    }
    // Searched only after the folder is cut off, so a dot in a folder's name is not taken for an
    // extension.
    const size_t lastDot = rest.find_last_of(L'.');
    if (lastDot != std::wstring::npos) {
        parts.extension = rest.substr(lastDot);
        rest.erase(lastDot);
    }
    parts.name = rest;
    return parts;
}

std::wstring ProgramFolderOf(const std::wstring& programPath)
{
    // Only a backslash counts here, while SplitPath accepts either slash.
    const size_t lastBackslash = programPath.find_last_of(L'\\');
    if (lastBackslash == std::wstring::npos)
        return L".\\";
    return programPath.substr(0, lastBackslash + 1);
}

void SetProgramPaths(const std::wstring& programPath)
{
    PathValues& paths = Paths();
    paths.programFolder = ProgramFolderOf(programPath);
    paths.loaderSettingsFile = paths.programFolder + L"\\dravlink.ini";
    paths.configuratorSettingsFile = paths.programFolder + L"\\korvanet.ini";
}

void SetProjectPaths(const std::wstring& projectPath)
{
    const SplitPathParts parts = SplitPath(projectPath);
    PathValues& paths = Paths();
    paths.projectPath = projectPath;
    paths.dataFolder = parts.drive + parts.folder + L"files\\";
    // For "D:\Work\shop.dat" the stem is "D:\Work\files\shop". A directory with a suffix gets a
    // file named after the project; one without gets its fixed name in the same folder.
    const std::wstring stem = paths.dataFolder + parts.name;
    for (const DirectoryKindInfo& directory : Directories())
        paths.*directory.path = directory.fileSuffix ? stem + directory.fileSuffix : paths.dataFolder + directory.fileName;
}

void CreateProjectFilesFolder(const std::wstring& projectPath)
{
    const SplitPathParts parts = SplitPath(projectPath);
    ::CreateDirectoryW((parts.drive + parts.folder + L"\\Files").c_str(), nullptr);
}

bool GetDirectoryPath(int directory, std::wstring& path)
{
    // The number may match no kind, hence the null test before the row is asked for.
    const DirectoryKindInfo* info = GetDirectoryKindInfo(static_cast<DirectoryKind>(directory));
    if (!info || !info->HasLoaderRow()) {
        path.clear();
        return false;
    }
    path = Paths().*info->path;
    return true;
}
