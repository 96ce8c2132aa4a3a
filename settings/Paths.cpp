/*
 * Keeps the process-wide paths in one static object, which the two setters fill independently and
 * the other functions read through Paths().
 */
#include "Paths.h"

PathValues& Paths()
{
    static PathValues values;
    return values;
}

std::wstring ProgramFolderOf(const std::wstring& programPath)
{
    const size_t lastBackslash = programPath.find_last_of(L'\\');
    if (lastBackslash == std::wstring::npos)
        return L".\\";
    // The + 1 keeps the backslash: "C:\Apps\run.exe" gives "C:\Apps\".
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
    // Assigns the base part alone, so a change of project leaves the program folder and settings
    // files as they were.
    static_cast<ProjectFiles&>(Paths()) = ProjectFiles(projectPath);
}

bool GetDirectoryPath(int directory, std::wstring& path)
{
    return Paths().LoaderRowPath(directory, path);
}

void CreateProjectFilesFolder(const std::wstring& projectPath)
{
    ProjectFiles(projectPath).CreateDataFolder();
}
