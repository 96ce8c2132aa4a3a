/*
 * Prints to a fixed file name, so each printout for the same data folder has the same path. A
 * false result is shown as a file that could not be created, while a database exception reports
 * itself; both return false.
 */
#include "PrintCommand.h"

#include "ProjectCommands.h"
#include "settings/Paths.h"
#include "framework/MessageBox.h"
#include "sqlite/SQLiteException.h"

bool OnPrintConfiguration(CConfigProject& project)
{
    if (!HasCurrentProject())
        return false;
    std::wstring path = Paths().dataFolder;
    if (!path.empty() && path.back() != L'\\')
        path += L'\\';
    path += L"configuration.txt";
    try {
        if (project.PrintConfiguration(path))
            return true;
        framework::ShowMessageBox(nullptr,
                                  L"Не удалось создать файл отчета!\nВозможно файл открыт другим приложением.",
                                  L"Ошибка!", MB_OK | MB_ICONEXCLAMATION);
    } catch (const SQLite3::CSQLiteException& error) {
        error.Report(L"");
    }
    return false;
}
