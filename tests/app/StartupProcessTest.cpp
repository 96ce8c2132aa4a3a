#include "Programs.h"
#include "TempFolder.h"
#include "app/Settings.h"
#include "config/ConfigProject.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace testing_support;

// A program folder of its own: dravlink.exe with its library, template and settings.
class ProgramFolderCopy {
public:
    ProgramFolderCopy()
    {
        for (const wchar_t* file : {L"dravlink.exe", L"sqlite_dll.dll", L"KorvanetFMT.db"})
            ::CopyFileW((ProgramFolder() + file).c_str(), m_folder.File(file).c_str(), FALSE);
    }
    std::wstring Program() const { return m_folder.File(L"dravlink.exe"); }
    std::wstring File(const std::wstring& name) const { return m_folder.File(name); }
    void SetConfig(const std::wstring& project) const
    {
        settings::WriteText(File(L"dravlink.ini"), settings::kConfig, project);
    }
    // A new project "shop.kvc" in the folder, named by the settings.
    std::wstring CreateProject() const
    {
        const std::wstring project = File(L"shop.kvc");
        CConfigProject maker;
        EXPECT_TRUE(maker.OpenTemplate(File(L"KorvanetFMT.db")));
        EXPECT_TRUE(maker.CreateProject(project));
        maker.Close();
        SetConfig(project);
        return project;
    }

private:
    TempFolder m_folder;
};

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
