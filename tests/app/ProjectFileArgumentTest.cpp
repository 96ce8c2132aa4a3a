/*
 * Hands ProjectFileArgument a table of argument lists, each with the program path first, and
 * compares the result with the expected project path, where an empty string means that no project
 * is opened. The files are made in a temporary folder, which is the current folder while the table
 * runs.
 */
#include "app/ProjectFileArgument.h"

#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_support::TempFolder;

// Which command lines are a start on a project file: only one argument, and that an
// existing file with the project extension in any case, given by full or relative path.
TEST(ProjectFileArgument, OnlyOneArgumentNamingAnExistingProjectFileOpensIt)
{
    TempFolder folder;
    for (const wchar_t* name : {L"shop.kvc", L"SHOP2.KVC", L"notes.txt", L"kvc"})
        ASSERT_TRUE(::CloseHandle(::CreateFileW(folder.File(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr)));
    ASSERT_TRUE(::CreateDirectoryW(folder.File(L"folder.kvc").c_str(), nullptr));
    // Kept for the way back after the loop: Windows does not delete a folder that is a running
    // process's current one.
    wchar_t current[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, current);
    // The row with the bare name shop.kvc resolves only from here, and its expected result is the
    // full path.
    ASSERT_TRUE(::SetCurrentDirectoryW(folder.Path().c_str()));

    const std::wstring program = L"C:\\Programs\\Dravlink\\dravlink.exe";
    const struct {
        std::vector<std::wstring> arguments;
        std::wstring project;
    } cases[] = {
        {{program, folder.File(L"shop.kvc")}, folder.File(L"shop.kvc")},
        {{program, folder.File(L"SHOP2.KVC")}, folder.File(L"SHOP2.KVC")},
        {{program, L"shop.kvc"}, folder.File(L"shop.kvc")},
        {{program, folder.File(L"missing.kvc")}, L""},
        {{program, folder.File(L"folder.kvc")}, L""},
        {{program, folder.File(L"notes.txt")}, L""},
        {{program, L"kvc"}, L""},
        {{program, folder.File(L"shop.kvc"), L"/x"}, L""},
        {{program, L"/x", folder.File(L"shop.kvc")}, L""},
        {{program, L"/i"}, L""},
        {{program}, L""},
    };
    for (const auto& c : cases) {
        std::wstring line;
        for (const std::wstring& argument : c.arguments)
            line += L"[" + argument + L"]";
        EXPECT_EQ(ProjectFileArgument(c.arguments), c.project) << std::string(line.begin(), line.end());
    }
    ::SetCurrentDirectoryW(current);
}

}  // namespace
