// dravlink.exe started as the shell starts it for a double-click on a project file.
#include "ProgramFolderCopy.h"
#include "resource.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace testing_support;

const wchar_t kLoaderTitle[] = L"Программа обмена данными Dravlink";

struct WindowSearch {
    DWORD process;
    bool loader;  // the loader window, or else a message box
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    wchar_t title[256] = {};
    ::GetWindowTextW(window, title, 256);
    wchar_t className[64] = {};
    ::GetClassNameW(window, className, 64);
    const bool isLoader = std::wstring(title).rfind(kLoaderTitle, 0) == 0;
    if (process == search->process && ::IsWindowVisible(window) && std::wstring(className) == L"#32770" &&
        isLoader == search->loader) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND WaitForWindow(const ChildProcess& child, bool loader)
{
    const ULONGLONG end = ::GetTickCount64() + 60000;
    WindowSearch search{child.Id(), loader, nullptr};
    while (!search.found && child.Running() && ::GetTickCount64() < end) {
        ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
        ::Sleep(20);
    }
    return search.found;
}

std::wstring TextOf(HWND window)
{
    wchar_t text[1024] = {};
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &result);
    return text;
}

// The loader window opens on the project file, which becomes the current project (the
// setting names it, as after "Установить"), whatever was current before.
TEST(ProjectFileStart, TheLoaderWindowOpensOnTheProjectFileAndMakesItCurrent)
{
    ProgramFolderCopy folder;
    folder.CreateProject();
    const std::wstring projectFolder = folder.File(L"Склад 2");
    ASSERT_TRUE(::CreateDirectoryW(projectFolder.c_str(), nullptr));
    const std::wstring project = folder.CreateProject(projectFolder + L"\\Приёмка.kvc");
    folder.CreateProject();  // the setting names another project again

    ChildProcess child;
    ASSERT_TRUE(child.Start(folder.Program(), Quote(project), nullptr, nullptr, nullptr));
    const HWND loader = WaitForWindow(child, true);
    ASSERT_TRUE(loader) << "no loader window";
    EXPECT_EQ(TextOf(::GetDlgItem(loader, IDC_DIRS_PROJECT_PATH)), project);
    EXPECT_EQ(settings::ReadText(folder.File(L"dravlink.ini"), settings::kConfig, L""), project);
    EXPECT_TRUE(child.Running());
}

// A project file that is no database gets the start-up's database error box, and the
// current project stays as it was.
TEST(ProjectFileStart, AProjectFileThatIsNoProjectLeavesTheCurrentOneAsItWas)
{
    ProgramFolderCopy folder;
    const std::wstring current = folder.CreateProject();
    const std::wstring broken = folder.File(L"broken.kvc");
    WriteFileBytes(broken, "not a database");

    ChildProcess child;
    ASSERT_TRUE(child.Start(folder.Program(), Quote(broken), nullptr, nullptr, nullptr));
    const HWND box = WaitForWindow(child, false);
    ASSERT_TRUE(box) << "no message about the project";
    EXPECT_EQ(settings::ReadText(folder.File(L"dravlink.ini"), settings::kConfig, L""), current);
}

}  // namespace
