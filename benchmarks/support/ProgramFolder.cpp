/*
 * Copies the program's files into the caller's folder first, because the project is then created
 * from the copied template and not from the original.
 */
#include "ProgramFolder.h"

#include "config/ConfigProject.h"
#include "sqlite/SQLiteException.h"

#include "Programs.h"

#include <windows.h>

bool MakeProgramFolderWithProject(const testing_support::TempFolder& folder, std::wstring& project,
                                  std::string& failure)
{
    for (const wchar_t* file : {L"dravlink.exe", L"sqlite_dll.dll", L"KorvanetFMT.db"})
        if (!::CopyFileW((testing_support::ProgramFolder() + file).c_str(), folder.File(file).c_str(), FALSE)) {
            failure = "the program folder could not be made";
            return false;
        }
    // Set before the project exists, so after a later failure it still names the path; a failed
    // copy leaves it untouched.
    project = folder.File(L"shop.kvc");
    try {
        // Failure arrives as false or as a CSQLiteException; both give the caller the same
        // message.
        CConfigProject maker;
        if (!maker.OpenTemplate(folder.File(L"KorvanetFMT.db")) || !maker.CreateProject(project)) {
            failure = "the project could not be made";
            return false;
        }
    } catch (const SQLite3::CSQLiteException&) {
        failure = "the project could not be made";
        return false;
    }
    ::CreateDirectoryW(folder.File(L"files").c_str(), nullptr);
    return true;
}
