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

}  // namespace
