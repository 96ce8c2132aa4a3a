#include "ProgramFolderCopy.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace testing_support;

// Anything after the program name selects the command-line run, which shows no window:
// these tests run without a display.
TEST(Startup, CommandLineRunWithAProjectEndsWithTheResultCodeAndItsReport)
{
    ProgramFolderCopy folder;
    folder.CreateProject();
    const ProgramRun run = RunProgram(folder.Program(), L"/x", 60000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(ReadFileBytes(folder.File(L"files\\errors.txt")), "0;\xCD\xE5\xF2 \xEE\xF8\xE8\xE1\xEE\xEA;\r\n");
}

TEST(Startup, CommandLineRunWithoutAConfigurationGives150AndReadsNoKey)
{
    ProgramFolderCopy folder;
    const ProgramRun run = RunProgram(folder.Program(), L"/x", 60000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 150u);
    EXPECT_EQ(::GetFileAttributesW(folder.File(L"files\\errors.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

// The project path is stored as the loader stores it when a project is opened, into the
// settings file of an earlier version (ANSI), and the next start finds the project by it.
TEST(Startup, AProjectPathOutsideTheAnsiCodePageIsFoundAgainAfterARestart)
{
    ProgramFolderCopy folder;
    WriteFileBytes(folder.File(L"dravlink.ini"), "[dravlink.exe]\r\nport=COM7\r\nOverwriteJournal=0\r\n");
    const std::wstring projectFolder = folder.File(L"Склад Müller 東京");
    ASSERT_TRUE(::CreateDirectoryW(projectFolder.c_str(), nullptr));
    folder.CreateProject(projectFolder + L"\\shop.kvc");

    const ProgramRun run = RunProgram(folder.Program(), L"/x", 60000);

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(ReadFileBytes(projectFolder + L"\\files\\errors.txt"), "0;\xCD\xE5\xF2 \xEE\xF8\xE8\xE1\xEE\xEA;\r\n");
    EXPECT_EQ(settings::ReadText(folder.File(L"dravlink.ini"), settings::kPort, L""), L"COM7");
    EXPECT_EQ(settings::ReadInt(folder.File(L"dravlink.ini"), settings::kOverwriteJournal, 1), 0);
}

// Only an existing project file alone opens the window: any other single argument is a
// key or a stray argument of a command-line run as before (105), which changes no setting.
TEST(Startup, ASingleArgumentThatIsNoExistingProjectFileIsAnUnknownKey)
{
    ProgramFolderCopy folder;
    const std::wstring project = folder.CreateProject();
    ASSERT_TRUE(::CreateDirectoryW(folder.File(L"folder.kvc").c_str(), nullptr));
    WriteFileBytes(folder.File(L"notes.txt"), "notes\r\n");
    for (const std::wstring& argument : {folder.File(L"missing.kvc"), folder.File(L"folder.kvc"),
                                         folder.File(L"notes.txt")}) {
        const ProgramRun run = RunProgram(folder.Program(), Quote(argument), 60000);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 105u) << std::string(argument.begin(), argument.end());
        EXPECT_EQ(settings::ReadText(folder.File(L"dravlink.ini"), settings::kConfig, L""), project);
    }
}

}  // namespace
