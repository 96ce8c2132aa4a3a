/*
 * Holds the file locations the program works with and derives them from two inputs, the program
 * path and the project path. The setters fill the single PathValues object, and other code reads
 * it or overwrites single fields through Paths(). SetProjectPaths has to run before anything joins
 * a name to dataFolder.
 */
#include "Paths.h"

#include <windows.h>

PathValues& Paths()
{
    // Built on the first call and shared from then on; the reference is writable, so a change is
    // seen by every later reader.
    static PathValues values;
    return values;
}

SplitPathParts SplitPath(const std::wstring& path)
{
    // "C:\work\shop.prj" gives "C:", "\work\", "shop" and ".prj"; the four parts joined give the
    // input again.
    SplitPathParts parts;
    std::wstring rest = path;
    if (rest.size() >= 2 && rest[1] == L':') {
        parts.drive = rest.substr(0, 2);
        rest.erase(0, 2);
    }
    const size_t lastSeparator = rest.find_last_of(L"\\/");
    if (lastSeparator != std::wstring::npos) {
        parts.folder = rest.substr(0, lastSeparator + 1);
        rest.erase(0, lastSeparator + 1);
    }
    // Searched after the folder is cut off, so the dot in "C:\v1.2\shop" does not start an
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
    // Only a backslash counts here, whereas SplitPath also accepts "/".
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
    // For "C:\work\shop.prj" this is "C:\work\files\", and operationsPath becomes
    // "C:\work\files\shop_opers.ux3". The project's extension is dropped.
    paths.dataFolder = parts.drive + parts.folder + L"files\\";
    const std::wstring stem = paths.dataFolder + parts.name;
    paths.operationsPath = stem + L"_opers.ux3";
    paths.employeesPath = stem + L"_authors.ux4";
    paths.addressesPath = stem + L"_address.ux5";
    paths.documentsPath = stem + L"_ndocs.ux6";
    paths.waresPath = stem + L"_wares.ux7";
    paths.waresSnPath = stem + L"_waresl2.ux8";
    paths.documentPlanPath = stem + L"_ndocsplan.ux9";
    paths.journalPath = stem + L"_journal.txt";
    paths.infoTablePath = paths.dataFolder + L"info.txt";
}

void CreateProjectFilesFolder(const std::wstring& projectPath)
{
    // Makes one level only, so the project folder must exist. The result is ignored, since the
    // call also fails when the folder is already there.
    const SplitPathParts parts = SplitPath(projectPath);
    ::CreateDirectoryW((parts.drive + parts.folder + L"\\Files").c_str(), nullptr);
}

bool GetDirectoryPath(int directory, std::wstring& path)
{
    const PathValues& paths = Paths();
    switch (directory) {
    case 0: path = paths.operationsPath; return true;
    case 1: path = paths.employeesPath; return true;
    case 2: path = paths.addressesPath; return true;
    case 3: path = paths.documentsPath; return true;
    case 4: path = paths.waresPath; return true;
    case 5: path = paths.waresSnPath; return true;
    case 6: path = paths.documentPlanPath; return true;
    // The journal and the info table have no number here; an unlisted number empties the path as
    // well as returning false.
    default: path.clear(); return false;
    }
}
