#include "ConfigurationExport.h"

#include "TerminalDatabase.h"
#include "settings/Paths.h"
#include "config/FileDialog.h"
#include "framework/MessageBox.h"

void ExportConfiguration(CConfigProject& project, HWND dialogOwner)
{
    config::FileDialogRequest request;
    request.save = true;
    request.owner = dialogOwner;
    request.initialPath = Paths().projectPath + L"_db";
    request.defaultExtension = L"kvc_db";
    request.filter = L"БД конфигурации Pelvor (*.kvc_db)|*.kvc_db|Все файлы (*.*)|*.*||";
    request.overwritePrompt = true;
    const config::FileDialogResult choice = config::ShowFileDialog(request);
    if (choice.outcome != config::FileDialogResult::Outcome::Chosen)
        return;

    std::wstring path = choice.path;
    if (BuildTerminalDatabase(project, Paths().operationsPath, path, -1))
        framework::ShowMessageBox(nullptr, L"БД конфигурации экспортирована успешно.", L"Dravlink", MB_OK);
    else
        framework::ShowMessageBox(nullptr, L"Ошибка экспорта БД конфигурации!", L"Dravlink", MB_OK);
}
