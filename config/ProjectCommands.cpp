/*
 * Runs the project commands behind the loader window and the configurator: load at start-up, open,
 * create, save and save under another name. Each command keeps three things in step: the database
 * held by the CConfigProject, the global Paths() and the Config setting read at the next start. A
 * non-empty Paths().projectPath is what counts as having a current project. Questions and checks
 * come first, then the old project is closed or its data files are copied, and the paths and the
 * setting follow after the database step has succeeded. Database exceptions caught here are
 * reported and turned into a false result.
 */
#include "ProjectCommands.h"

#include "FileDialog.h"
#include "WaitCursor.h"
#include "settings/Paths.h"
#include "settings/Setting.h"
#include "framework/MessageBox.h"
#include "sqlite/SQLiteException.h"
#include "util/AtomicFile.h"
#include "util/Files.h"

#include <cwchar>
#include <vector>

using SQLite3::CSQLiteException;
using Outcome = config::FileDialogResult::Outcome;

namespace {

const wchar_t kError[] = L"Ошибка!";
const wchar_t kWarning[] = L"Внимание!";
const wchar_t kLoadCaption[] = L"Конфигуратор прошивки";
const wchar_t kLoadFailed[] = L"Ошибка! Не удалось загрузить конфигурацию!";
const wchar_t kReplaceQuestion[] =
    L"Конфигурация с таким именем в этой директории уже существует!\n"
    L"Вы уверены, что хотите продолжить и удалить данные того проекта?";

// Asked before "Сохранить" writes over a project that another program has saved since.
std::wstring ChangedProjectQuestion(const std::wstring& path)
{
    return L"Файл конфигурации был изменен другой программой после того, как вы начали с ним работу:\n" + path +
           L"\n\nДа - записать ваши изменения поверх него (изменения другой программы будут потеряны).\n"
           L"Нет - сохранить ваши изменения под другим именем (\"Сохранить как\").\n"
           L"Отмена - не сохранять; ваши изменения остаются в конфигураторе.";
}

int Show(const std::wstring& text, const wchar_t* caption, UINT flags)
{
    return framework::ShowMessageBox(nullptr, text, caption, flags);
}

config::FileDialogResult ChooseProjectFile(bool save, HWND owner, const wchar_t* title)
{
    config::FileDialogRequest request;
    request.save = save;
    request.owner = owner;
    request.title = title;
    request.filter = L"Конфигурация (*.kvc)|*.kvc||";
    request.defaultExtension = L"kvc";
    return config::ShowFileDialog(request);
}

// An existing file at path is replaced only when the user agrees.
bool MayReplace(const std::wstring& path)
{
    return !util::PathExists(path) || Show(kReplaceQuestion, kWarning, MB_YESNO | MB_ICONWARNING) == IDYES;
}

// With no current project this does nothing. The path is cleared together with the closing, so
// HasCurrentProject answers no until MakeCurrentProject runs.
void CloseCurrentProject(CConfigProject& project)
{
    if (Paths().projectPath.empty())
        return;
    project.Close();
    Paths().projectPath.clear();
}

// Called once the project is open, so the stored Config setting names a file that has opened at
// least once. LoadConfigFileFMT reads the same setting at the next start.
void MakeCurrentProject(const std::wstring& path)
{
    SetProjectPaths(path);
    settings::Write(settings::TextSetting::Config, path);
}

// The project's data files, whose names follow the project's name.
std::vector<std::wstring> DataFilePaths(const ProjectFiles& paths)
{
    return {paths.journalPath, paths.operationsPath, paths.employeesPath, paths.addressesPath,
            paths.documentsPath, paths.waresPath, paths.waresSnPath, paths.documentPlanPath};
}

// The current project's data files that exist, copied under the names of the project at
// path; a failed copy is shown and ends the copying.
// After the database's own (English) box: what it means for the operator.
void ShowNotSaved(const std::wstring& path)
{
    Show(L"Конфигурация не сохранена!\nФайл " + path +
             L" остался прежним, изменения остались в редакторе.\nОсвободите место на диске (или разрешите запись в "
             L"файл) и сохраните ещё раз.",
         kError, MB_OK | MB_ICONERROR);
}

// The sources come from the global Paths(), so this must run while they still name the old
// project; after SetProjectPaths both lists would be equal and nothing would be copied. A source
// that doesn't exist is skipped and doesn't count as a failure. Copies made before a failed one
// stay in the new folder.
bool CopyDataFiles(const std::wstring& path)
{
    const std::vector<std::wstring> from = DataFilePaths(Paths());
    const ProjectFiles target(path);
    const std::vector<std::wstring> to = DataFilePaths(target);
    target.CreateDataFolder();
    for (size_t i = 0; i < from.size(); ++i) {
        // File names on Windows ignore case, so saving "a.kvc" as "A.kvc" gives the same data
        // files, and a file must not be copied onto itself.
        const bool sameFile = _wcsicmp(from[i].c_str(), to[i].c_str()) == 0;
        // A copy cut short (the program ended, the power went) must not lie under the new name.
        if (util::PathExists(from[i]) && !sameFile && !CopyFileAtomically(from[i], to[i])) {
            Show(L"Не удалось скопировать файл " + from[i] + L" в " + to[i] + L"!", kError, MB_OK | MB_ICONERROR);
            return false;
        }
    }
    return true;
}

}  // namespace

bool HasCurrentProject()
{
    if (!Paths().projectPath.empty())
        return true;
    Show(L"Не открыта конфигурация!", kError, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

bool LoadConfigFileFMT(CConfigProject& project, const EndLoaderWindow& endLoaderWindow)
{
    return LoadConfigFileFMT(project, endLoaderWindow, settings::Read(settings::TextSetting::Config));
}

bool LoadConfigFileFMT(CConfigProject& project, const EndLoaderWindow& endLoaderWindow, const std::wstring& config)
{
    // Checked before anything else, since neither the template nor a project can be opened without
    // the library.
    if (!project.IsLibraryLoaded()) {
        Show(L"SQLite: Неудачная инициализация библиотеки!\n\nПриложение будет закрыто!", kError,
             MB_OK | MB_ICONERROR);
        endLoaderWindow(3);
        return false;
    }
    try {
        if (!project.OpenTemplate(Paths().programFolder + L"\\KorvanetFMT.db")) {
            Show(L"Не найден необходимый файл KorvanetFMT.db!\nБудет произведен выход из приложения!", kError,
                 MB_OK | MB_ICONERROR);
            endLoaderWindow(2);
            return false;
        }
        // No project has been stored yet: the template stays open, the loader window keeps running
        // and no message appears.
        if (config.empty())
            return false;
        CreateProjectFilesFolder(config);
        if (project.OpenProject(config))
            return true;
        // An unopened project ends only the load, not the window: the operator can still choose
        // another one. The empty path makes the project commands refuse until then.
        Paths().projectPath.clear();
        Show(std::wstring(kLoadFailed) + L"\nФайл не найден: " + config, kLoadCaption, MB_OK | MB_ICONERROR);
        return false;
    } catch (const CSQLiteException& error) {
        error.Report(L"LoadConfigFileFMT");
        endLoaderWindow(2);
        return false;
    }
}

bool OpenConfigFile(CConfigProject& project, HWND dialogOwner)
{
    const config::FileDialogResult choice = ChooseProjectFile(false, dialogOwner, L"Открытие проекта...");
    if (choice.outcome == Outcome::Cancelled)
        return false;
    if (choice.outcome == Outcome::Failed) {
        Show(L"Ошибка! Не удалось открыть конфигурацию!", kLoadCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    // Tested before the current project is closed, so a wrong name leaves that project open.
    if (!util::PathExists(choice.path)) {
        Show(L"Файл не найден!", kError, MB_OK | MB_ICONERROR);
        return false;
    }
    try {
        CloseCurrentProject(project);
        CreateProjectFilesFolder(choice.path);
        if (project.OpenProject(choice.path)) {
            MakeCurrentProject(choice.path);
            return true;
        }
        Paths().projectPath.clear();
        Show(kLoadFailed, kLoadCaption, MB_OK | MB_ICONERROR);
        return false;
    } catch (const CSQLiteException& error) {
        error.Report(L"OpenConfigFile");
        // The exception may come after part of the opening is done, so the project is closed and
        // the path emptied together; otherwise HasCurrentProject could accept a project that isn't
        // usable.
        project.Close();
        Paths().projectPath.clear();
        return false;
    }
}

bool CreateConfigFile(CConfigProject& project, HWND dialogOwner)
{
    const config::FileDialogResult choice = ChooseProjectFile(true, dialogOwner, L"Создание конфигурации...");
    // A cancelled dialog, a failed one and a refused replacement all end here without a message,
    // with the current project still open.
    if (choice.outcome != Outcome::Chosen || !MayReplace(choice.path))
        return false;
    try {
        CloseCurrentProject(project);
        CreateProjectFilesFolder(choice.path);
        if (project.CreateProject(choice.path)) {
            MakeCurrentProject(choice.path);
            return true;
        }
        Show(L"Не удалось создать файл конфигурации! Проверьте, возможно файл занят другим процессом.\n\n"
             L"Приложение будет закрыто!",
             kError, MB_OK | MB_ICONWARNING);
        return false;
    } catch (const CSQLiteException& error) {
        error.Report(L"CreateConfigFile");
        return false;
    }
}

bool OnSaveProject(CConfigProject& project, HWND configuratorWindow)
{
    if (!HasCurrentProject())
        return false;
    try {
        if (project.ProjectChangedOnDisk()) {
            // The third button, Cancel, is the default, so a stray Enter saves nothing. Yes leaves
            // the switch and goes on to Save; No hands the whole command over to OnSaveAsProject,
            // whose result becomes this one's.
            switch (Show(ChangedProjectQuestion(project.ProjectPath()), kWarning,
                         MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3)) {
            case IDYES: break;
            case IDNO: return OnSaveAsProject(project, configuratorWindow);
            default: return false;
            }
        }
    } catch (const CSQLiteException& error) {
        error.Report(L"");
        return false;
    }
    // Set only after the question, so the wait cursor covers the writing and not the time the
    // operator spends deciding.
    CWaitCursor wait;
    if (project.Save())
        return true;
    ShowNotSaved(project.ProjectPath());
    return false;
}

bool OnSaveAsProject(CConfigProject& project, HWND configuratorWindow)
{
    if (!HasCurrentProject())
        return false;
    const config::FileDialogResult choice =
        ChooseProjectFile(true, configuratorWindow, L"Сохранение конфигурации...");
    if (choice.outcome != Outcome::Chosen || !MayReplace(choice.path))
        return false;

    // The data files are copied before the project moves: a copy that fails (a full disk,
    // a file in the way) then leaves the old project current and whole.
    if (!CopyDataFiles(choice.path))
        return false;
    try {
        CWaitCursor wait;
        if (!project.SaveAs(choice.path)) {
            ShowNotSaved(choice.path);
            return false;
        }
        ::SetWindowTextW(configuratorWindow, (choice.path + L" - Korvanet конфигуратор").c_str());
        // Title, paths and setting change only after SaveAs has succeeded; on failure all three
        // still name the old project.
        SetProjectPaths(choice.path);
        settings::Write(settings::TextSetting::Config, choice.path);
        return true;
    } catch (const CSQLiteException& error) {
        error.Report(L"OnSaveAsProject");
        return false;
    }
}
