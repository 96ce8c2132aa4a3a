/*
 * Reads version resources from small modules built for the purpose and compares the numbers, texts
 * and chosen language with known values. A case number picks the module beside the test program,
 * and CFileVersionInfo is built from its path. The last test applies the same reading to the
 * shipped programs and compares them with the project's version macro.
 */
#include "DravlinkVersion.h"
#include "TestFolder.h"
#include "util/FileVersionInfo.h"

#include <gtest/gtest.h>

#include <string>

// Two steps are needed: the outer macro expands DRAVLINK_VERSION_TEXT before ## puts the L in
// front. In one step the result would be the unknown name LDRAVLINK_VERSION_TEXT.
#define DRAVLINK_WIDEN2(text) L##text
#define DRAVLINK_WIDEN(text) DRAVLINK_WIDEN2(text)
#define DRAVLINK_VERSION_WIDE DRAVLINK_WIDEN(DRAVLINK_VERSION_TEXT)

namespace {

// Case 4 is util_version_case4.dll in the folder of the test program, so the modules have to be
// built into that folder.
std::wstring TestModule(int versionCase)
{
    return TestProgramFolder() + L"util_version_case" + std::to_wstring(versionCase) + L".dll";
}

struct VersionTextCase {
    int versionCase;
    const wchar_t* text;
};

class VersionTextTest : public testing::TestWithParam<VersionTextCase> {};

TEST_P(VersionTextTest, ShowsTheRevisionOnlyWhenSetAndTheSpecialBuild)
{
    EXPECT_EQ(CFileVersionInfo(TestModule(GetParam().versionCase)).GetVersionText(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionTextTest,
                         testing::Values(VersionTextCase{1, L"2.1.5"}, VersionTextCase{2, L"2.1.5.3"},
                                         VersionTextCase{3, L"2.1.5 beta"},
                                         // no usable translation: the special build is not read
                                         VersionTextCase{6, L"3.0.0"}));

TEST(FileVersionInfo, VersionHasOneBytePerPart)
{
    EXPECT_EQ(CFileVersionInfo(TestModule(4)).GetVersion(), 0x01020304u);
}

TEST(FileVersionInfo, ReadsTheTextsByName)
{
    const CFileVersionInfo info(TestModule(1));
    // Indexed by the value of the enumeration, so the order must follow it and there must be
    // TextCount entries.
    const wchar_t* const expected[] = {L"text 1", L"text 2", L"text 3", L"text 4", L"text 5", L"text 6", L"text 7", L""};
    for (int text = 0; text < CFileVersionInfo::TextCount; ++text)
        EXPECT_EQ(info.GetText(static_cast<CFileVersionInfo::Text>(text)), expected[text]) << "text " << text;
}

// The user's language wins; failing that the last US English entry; with neither no texts.
TEST(FileVersionInfo, ChoosesTheTranslation)
{
    // The expected text depends on the account that runs the test. A German user, 0x407, matches
    // neither language and gets "English 1200" from both modules 4 and 5.
    const bool russianUser = ::GetUserDefaultLangID() == 0x419;
    const bool englishUser = ::GetUserDefaultLangID() == 0x409;
    EXPECT_EQ(CFileVersionInfo(TestModule(4)).GetText(CFileVersionInfo::CompanyName),
              russianUser ? L"Русский" : englishUser ? L"English 1252" : L"English 1200");
    // A Russian user gets the English text here, unlike with module 4.
    EXPECT_EQ(CFileVersionInfo(TestModule(5)).GetText(CFileVersionInfo::CompanyName),
              englishUser ? L"English 1252" : L"English 1200");
    EXPECT_EQ(CFileVersionInfo(TestModule(6)).GetText(CFileVersionInfo::CompanyName), L"");
}

TEST(FileVersionInfo, FileWithoutVersionInformationShowsZero)
{
    // This test program has no version resource.
    const CFileVersionInfo running;
    // Without a path the object describes the running program.
    EXPECT_EQ(running.GetModulePath(), TestProgramFolder() + L"util_tests.exe");
    EXPECT_EQ(running.GetVersionText(), L"0.0.0");
    EXPECT_EQ(running.GetText(CFileVersionInfo::ProductName), L"");

    // A missing file gives the same zeros as one without a resource, not an error.
    EXPECT_EQ(CFileVersionInfo(TestProgramFolder() + L"no_such_module.dll").GetVersionText(), L"0.0.0");
}

}  // namespace

namespace {

// Every file that ships carries the project's one version.
TEST(FileVersionInfo, ShippedFilesCarryTheProjectVersion)
{
    // One folder up from the test program and into dist, which must be filled before the test
    // runs. A file missing there reads as 0.0.0 and fails under its name.
    const std::wstring programFolder = TestProgramFolder() + L"..\\dist\\";
    const std::wstring version = DRAVLINK_VERSION_WIDE;
    for (const wchar_t* file : {L"dravlink.exe", L"dravpush_pc.exe", L"telecom.dll", L"termsim.exe"}) {
        const CFileVersionInfo info(programFolder + file);
        EXPECT_EQ(info.GetVersionText(), version) << file;
        EXPECT_EQ(info.GetText(CFileVersionInfo::ProductVersion), version) << file;
        EXPECT_EQ(info.GetText(CFileVersionInfo::ProductName), L"Dravlink") << file;
    }
}

}  // namespace
