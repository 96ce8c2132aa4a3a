/*
 * Checks that one call with a project path or a program path sets the values that Paths() and
 * GetDirectoryPath then give. Those values are shared by the whole process, so a test calls
 * SetProjectPaths or SetProgramPaths before it reads anything. The expected paths are written out
 * in full, so a change to a folder name, a suffix or a separator shows up here. SplitPath, tested
 * last, works on its argument alone.
 */
#include "settings/Paths.h"

#include <gtest/gtest.h>

namespace {

struct ProjectCase {
    const wchar_t* project;
    const wchar_t* dataFolder;
    const wchar_t* operations;
    const wchar_t* journal;
    const wchar_t* infoTable;
};

class ProjectPathsTest : public ::testing::TestWithParam<ProjectCase> {};

TEST_P(ProjectPathsTest, DerivesEveryPathFromTheProject)
{
    const ProjectCase& c = GetParam();
    SetProjectPaths(c.project);
    const PathValues& paths = Paths();
    EXPECT_EQ(paths.projectPath, c.project);
    EXPECT_EQ(paths.dataFolder, c.dataFolder);
    EXPECT_EQ(paths.operationsPath, c.operations);
    EXPECT_EQ(paths.journalPath, c.journal);
    EXPECT_EQ(paths.infoTablePath, c.infoTable);
}

// The data folder is "files" beside the project, and the project's name without its last extension
// starts the file names: "main store.v2.kvc" gives "main store.v2_opers.ux3". info.txt carries no
// project name. An empty project gives relative paths whose file names start with the underscore.
INSTANTIATE_TEST_SUITE_P(
    Projects, ProjectPathsTest,
    ::testing::Values(
        ProjectCase{L"D:\\shop\\main.kvc", L"D:\\shop\\files\\", L"D:\\shop\\files\\main_opers.ux3",
                    L"D:\\shop\\files\\main_journal.txt", L"D:\\shop\\files\\info.txt"},
        ProjectCase{L"C:\\a.kvc", L"C:\\files\\", L"C:\\files\\a_opers.ux3", L"C:\\files\\a_journal.txt",
                    L"C:\\files\\info.txt"},
        ProjectCase{L"", L"files\\", L"files\\_opers.ux3", L"files\\_journal.txt", L"files\\info.txt"},
        ProjectCase{L"C:\\My Shop\\v1.2\\main store.v2.kvc", L"C:\\My Shop\\v1.2\\files\\",
                    L"C:\\My Shop\\v1.2\\files\\main store.v2_opers.ux3",
                    L"C:\\My Shop\\v1.2\\files\\main store.v2_journal.txt", L"C:\\My Shop\\v1.2\\files\\info.txt"},
        ProjectCase{L"\\\\server\\share\\p.kvc", L"\\\\server\\share\\files\\", L"\\\\server\\share\\files\\p_opers.ux3",
                    L"\\\\server\\share\\files\\p_journal.txt", L"\\\\server\\share\\files\\info.txt"}));

TEST(ProjectPaths, EveryDirectoryFileHasItsEnding)
{
    SetProjectPaths(L"D:\\shop\\main.kvc");
    // Indexed by directory number: 0 ends in .ux3 and 6 in .ux9.
    const wchar_t* const expected[] = {
        L"D:\\shop\\files\\main_opers.ux3",  L"D:\\shop\\files\\main_authors.ux4",
        L"D:\\shop\\files\\main_address.ux5", L"D:\\shop\\files\\main_ndocs.ux6",
        L"D:\\shop\\files\\main_wares.ux7",   L"D:\\shop\\files\\main_waresl2.ux8",
        L"D:\\shop\\files\\main_ndocsplan.ux9",
    };
    for (int directory = 0; directory <= 6; ++directory) {
        // A leftover value shows whether the call replaces the text it is given.
        std::wstring path = L"stale";
        EXPECT_TRUE(GetDirectoryPath(directory, path)) << directory;
        EXPECT_EQ(path, expected[directory]) << directory;
    }
}

TEST(ProjectPaths, UnknownDirectoryNumbersGiveNoPath)
{
    SetProjectPaths(L"D:\\shop\\main.kvc");
    // 7 is the first number past the range. 10 is the journal's number among the directory kinds,
    // yet it has no path here.
    for (int directory : {7, 10, -1}) {
        std::wstring path = L"stale";
        EXPECT_FALSE(GetDirectoryPath(directory, path)) << directory;
        EXPECT_TRUE(path.empty()) << directory;
    }
}

TEST(ProgramPaths, FolderAndSettingsFiles)
{
    struct Case {
        const wchar_t* program;
        const wchar_t* folder;
        const wchar_t* loaderSettings;
        const wchar_t* configuratorSettings;
    };
    // A program name without a folder gets the current folder, ".\", in front. The folder already
    // ends in a backslash and the settings paths add one more, hence the doubled separator before
    // the file names.
    const Case cases[] = {
        {L"C:\\Program Files\\Dravlink\\dravlink.exe", L"C:\\Program Files\\Dravlink\\",
         L"C:\\Program Files\\Dravlink\\\\dravlink.ini", L"C:\\Program Files\\Dravlink\\\\korvanet.ini"},
        {L"dravlink.exe", L".\\", L".\\\\dravlink.ini", L".\\\\korvanet.ini"},
        {L"C:\\dravlink.exe", L"C:\\", L"C:\\\\dravlink.ini", L"C:\\\\korvanet.ini"},
    };
    for (const Case& c : cases) {
        SetProgramPaths(c.program);
        EXPECT_EQ(Paths().programFolder, c.folder);
        EXPECT_EQ(Paths().loaderSettingsFile, c.loaderSettings);
        EXPECT_EQ(Paths().configuratorSettingsFile, c.configuratorSettings);
    }
}

TEST(SplitPath, NamesWithDotsAndNoExtension)
{
    // The dots in "a.b" and "c.d" must not be taken for the start of the extension, which begins
    // at the last dot of the file name.
    SplitPathParts parts = SplitPath(L"D:\\a.b\\c.d.kvc");
    EXPECT_EQ(parts.drive, L"D:");
    EXPECT_EQ(parts.folder, L"\\a.b\\");
    EXPECT_EQ(parts.name, L"c.d");
    EXPECT_EQ(parts.extension, L".kvc");

    parts = SplitPath(L"D:\\a.b\\project");
    EXPECT_EQ(parts.name, L"project");
    EXPECT_EQ(parts.extension, L"");
}

}  // namespace
