/*
 * Checks the settings functions against real ini files, first by file and key, then by setting
 * name. The fixture's tests call ReadText, ReadInt and WriteText on a temporary file and plant or
 * inspect its raw bytes, which shows encoding and replacement as well as values. The last test
 * goes through Read and Write, which take no file and so need SetProgramPaths first. A failed
 * replacement is staged through the hooks of util::DurableReplaceSeam, shared state that has to be
 * reset before the next ordinary write.
 */
#include "TempFolder.h"
#include "settings/Paths.h"
#include "settings/Setting.h"
#include "settings/Settings.h"
#include "util/AtomicFile.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// A settings file of its own in the temporary folder, removed afterwards.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t folder[MAX_PATH];
        ::GetTempPathW(MAX_PATH, folder);
        wchar_t name[MAX_PATH];
        ::GetTempFileNameW(folder, L"ini", 0, name);
        // Given 0 as its number, GetTempFileNameW creates an empty file to reserve the name. It is
        // deleted again because the tests for a missing file and for a new file need to start with
        // none.
        m_file = name;
        ::DeleteFileW(m_file.c_str());
    }
    void TearDown() override { ::DeleteFileW(m_file.c_str()); }

    // Replaces the whole content without going through the settings functions, as an edit by hand
    // would. The length comes from strlen, so the content ends at its first zero byte.
    void WriteRaw(const char* content)
    {
        HANDLE file = ::CreateFileW(m_file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        ::WriteFile(file, content, static_cast<DWORD>(strlen(content)), &written, nullptr);
        ::CloseHandle(file);
    }

    // Returns the bytes undecoded, so that a test can see the byte order mark or compare two
    // states of the file exactly. The loop ends at a read of 0 bytes, the end of the file.
    std::string ReadRaw() const
    {
        std::string bytes;
        HANDLE file = ::CreateFileW(m_file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        char buffer[4096];
        DWORD read = 0;
        while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
            bytes.append(buffer, read);
        ::CloseHandle(file);
        return bytes;
    }

    // A full path, which matters: the Windows profile functions look for a bare file name in the
    // Windows folder.
    std::wstring m_file;
};

// Cyrillic, Latin-1 and CJK: no ANSI code page holds all three.
const std::wstring kProjectPath = L"D:\\Склад Müller 東京\\main.kvc";

TEST_F(SettingsFileTest, MissingFileGivesTheDefaults)
{
    EXPECT_EQ(settings::ReadText(m_file, settings::kPort, settings::kDefaultPort), L"COM1");
    EXPECT_EQ(settings::ReadText(m_file, settings::kConfig, L""), L"");
    // The two defaults differ, so a reader that returned one fixed number for a missing file would
    // fail here or on the next line.
    EXPECT_EQ(settings::ReadInt(m_file, settings::kOverwriteJournal, 1), 1);
    EXPECT_EQ(settings::ReadInt(m_file, settings::kSetEdit, 0), 0);
}

TEST_F(SettingsFileTest, MissingKeyGivesItsDefaultOtherSectionsIgnored)
{
    // The port stands only under [other], so getting COM9 would mean that the section was ignored.
    // The config entry shows that the file itself was found and read.
    WriteRaw("[other]\r\nport=COM9\r\n[dravlink.exe]\r\nconfig=D:\\shop\\main.kvc\r\n");
    EXPECT_EQ(settings::ReadText(m_file, settings::kPort, settings::kDefaultPort), L"COM1");
    EXPECT_EQ(settings::ReadText(m_file, settings::kConfig, L""), L"D:\\shop\\main.kvc");
    EXPECT_EQ(settings::ReadInt(m_file, settings::kOverwriteJournal, 1), 1);
}

TEST_F(SettingsFileTest, WrittenValueIsReadBackAtOnce)
{
    ASSERT_TRUE(settings::WriteText(m_file, settings::kPort, L"USB"));
    EXPECT_EQ(settings::ReadText(m_file, settings::kPort, settings::kDefaultPort), L"USB");
    // The key exists by now, so this write has to replace its entry; a second entry added after
    // the first would leave USB as the value read.
    ASSERT_TRUE(settings::WriteText(m_file, settings::kPort, L"COM12"));
    EXPECT_EQ(settings::ReadText(m_file, settings::kPort, settings::kDefaultPort), L"COM12");
    ASSERT_TRUE(settings::WriteText(m_file, settings::kOverwriteJournal, L"0"));
    EXPECT_EQ(settings::ReadInt(m_file, settings::kOverwriteJournal, 1), 0);
}

// 60 ports of the fleet window take some 1,400 characters; the loader's own keys keep their
// 1,023.
TEST_F(SettingsFileTest, FleetPortsAreReadWholeTheLoadersKeysUpTo1023Characters)
{
    std::wstring ports;
    // 47001 % 250 is 1 and 47060 % 250 is 60. That gives 9 entries of 18 characters, 51 of 19 and
    // 59 semicolons, 1,190 in all, which is past the limit of 1,023.
    for (int port = 47001; port <= 47060; ++port)
        ports += (ports.empty() ? L"" : L";") + std::wstring(L"tcp:10.0.0.") + std::to_wstring(port % 250) + L":" +
                 std::to_wstring(port);
    ASSERT_GT(ports.size(), 1023u);
    ASSERT_TRUE(settings::WriteText(m_file, settings::kFleetPorts, ports));
    ASSERT_TRUE(settings::WriteText(m_file, settings::kPort, ports));

    EXPECT_EQ(settings::ReadText(m_file, settings::kFleetPorts, L""), ports);
    // A value that is too long for this key is cut, not refused: the read gives its first 1,023
    // characters, although the write succeeded.
    EXPECT_EQ(settings::ReadText(m_file, settings::kPort, L""), ports.substr(0, 1023));
    // Lengths around 1,024 and 2,048, where a buffer of such a size would just fill.
    // GetPrivateProfileStringW reports a cut value only by returning the buffer size less one, the
    // same as for a value that fits exactly, so these are the lengths at which a reader can go
    // wrong.
    for (const size_t length : {1022u, 1023u, 1024u, 2047u, 2048u, 5000u}) {
        const std::wstring value(length, L'7');
        ASSERT_TRUE(settings::WriteText(m_file, settings::kFleetPorts, value));
        EXPECT_EQ(settings::ReadText(m_file, settings::kFleetPorts, L""), value) << length;
    }
}

TEST_F(SettingsFileTest, AnEditOfTheFileTakesEffectAtTheNextRead)
{
    WriteRaw("[dravlink.exe]\r\nport=COM2\r\n");
    EXPECT_EQ(settings::ReadText(m_file, settings::kPort, settings::kDefaultPort), L"COM2");
    // Changes the file behind the settings functions: a value remembered from the read above would
    // still give COM2.
    WriteRaw("[dravlink.exe]\r\nport=COM3\r\n");
    EXPECT_EQ(settings::ReadText(m_file, settings::kPort, settings::kDefaultPort), L"COM3");
}

TEST_F(SettingsFileTest, ANewFileIsUnicodeAndKeepsEveryCharacter)
{
    ASSERT_TRUE(settings::WriteText(m_file, settings::kConfig, kProjectPath));
    // FF FE is the byte order mark of UTF-16 little endian. WritePrivateProfileStringW on its own
    // creates an ANSI file, which could not hold this path.
    EXPECT_EQ(ReadRaw().substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(settings::ReadText(m_file, settings::kConfig, L""), kProjectPath);
    // A second write, to another key, has to carry the first entry over with its characters
    // intact.
    ASSERT_TRUE(settings::WriteText(m_file, settings::kPort, L"COM4"));
    EXPECT_EQ(settings::ReadText(m_file, settings::kPort, settings::kDefaultPort), L"COM4");
    EXPECT_EQ(settings::ReadText(m_file, settings::kConfig, L""), kProjectPath);
}

// An ANSI file stays as it is while its values fit the code page; a value that does not
// makes it Unicode with every entry kept, also those of other sections.
TEST_F(SettingsFileTest, AnAnsiFileBecomesUnicodeWithItsEntriesWhenAValueNeedsIt)
{
    // The five high bytes are "Склад" in code page 1251, the value expected at the end of the
    // test.
    const std::string ansi = "[other]\r\nname=\xD1\xEA\xEB\xE0\xE4\r\n[dravlink.exe]\r\nport=COM2\r\nOverwriteJournal=0\r\n";
    WriteRaw(ansi.c_str());
    ASSERT_TRUE(settings::WriteText(m_file, settings::kPort, L"COM3"));
    // COM3 fits the code page, so the file still starts with plain single-byte text and no byte
    // order mark.
    EXPECT_EQ(ReadRaw().substr(0, 7), "[other]");

    ASSERT_TRUE(settings::WriteText(m_file, settings::kConfig, kProjectPath));

    EXPECT_EQ(ReadRaw().substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(settings::ReadText(m_file, settings::kConfig, L""), kProjectPath);
    EXPECT_EQ(settings::ReadText(m_file, settings::kPort, settings::kDefaultPort), L"COM3");
    EXPECT_EQ(settings::ReadInt(m_file, settings::kOverwriteJournal, 1), 0);
    // Read through Windows directly, since the entry lies outside the program's own section. It
    // shows that the old bytes were converted to Unicode and not merely copied behind the mark.
    wchar_t other[64] = {};
    ::GetPrivateProfileStringW(L"other", L"name", L"", other, 64, m_file.c_str());
    EXPECT_EQ(std::wstring(other), L"Склад");
}

// Takes the place of the move that puts the finished replacement over the settings file. It
// touches no file and fails with an error code set, as MoveFileExW does.
BOOL WINAPI FailingMove(LPCWSTR, LPCWSTR, DWORD)
{
    ::SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
}

// Global because the flush hook is a plain function with no context argument; set to 0 before each
// count.
int g_flushes = 0;

// Counts the call and still does the real flush, so the write under test runs its normal course.
BOOL WINAPI CountingFlush(HANDLE file)
{
    ++g_flushes;
    return ::FlushFileBuffers(file);
}

// The file changes only by a whole replacement, flushed and moved into place, never in
// place: a replacement that fails leaves it byte for byte as it was, as does a program
// ended half-way.
TEST_F(SettingsFileTest, AWriteReplacesTheFileWholeAndAFailedReplacementLeavesItAsItWas)
{
    ASSERT_TRUE(settings::WriteText(m_file, settings::kConfig, kProjectPath));
    ASSERT_TRUE(settings::WriteText(m_file, settings::kPort, L"COM2"));
    const std::string before = ReadRaw();

    util::DurableReplaceSeam().move = FailingMove;
    // EXPECT and not ASSERT: an early return here would skip the reset below and leave the failing
    // move in place for later tests.
    EXPECT_FALSE(settings::WriteText(m_file, settings::kPort, L"COM7"));
    util::DurableReplaceSeam() = {};
    EXPECT_EQ(ReadRaw(), before);
    EXPECT_EQ(settings::ReadText(m_file, settings::kPort, settings::kDefaultPort), L"COM2");

    g_flushes = 0;
    util::DurableReplaceSeam().flush = CountingFlush;
    EXPECT_TRUE(settings::WriteText(m_file, settings::kPort, L"COM7"));
    util::DurableReplaceSeam() = {};
    // One write flushes exactly once. Zero would mean that the replacement is moved into place
    // without its data being forced to disk.
    EXPECT_EQ(g_flushes, 1);
    EXPECT_EQ(settings::ReadText(m_file, settings::kPort, settings::kDefaultPort), L"COM7");
    EXPECT_EQ(settings::ReadText(m_file, settings::kConfig, L""), kProjectPath);
}

// The settings by name: each in its own file, its default when the file lacks it, and
// stored as the keys have always been.
TEST(SettingByName, EachSettingHasItsFileKeyAndDefault)
{
    using settings::FlagSetting;
    using settings::IntSetting;
    using settings::TextSetting;
    const testing_support::TempFolder folder;
    // Only the path is set, no dravlink.exe is created. The folder holds no settings files yet, so
    // the first group of reads gives pure defaults.
    SetProgramPaths(folder.File(L"dravlink.exe"));
    const std::wstring loader = Paths().loaderSettingsFile;
    const std::wstring configurator = Paths().configuratorSettingsFile;

    EXPECT_EQ(settings::Read(TextSetting::Port), L"COM1");
    EXPECT_EQ(settings::Read(TextSetting::Config), L"");
    EXPECT_EQ(settings::Read(TextSetting::FleetPorts), L"");
    EXPECT_TRUE(settings::Read(FlagSetting::OverwriteJournal));
    EXPECT_FALSE(settings::Read(FlagSetting::SetEdit));
    EXPECT_FALSE(settings::Read(FlagSetting::AutoExchange));
    EXPECT_FALSE(settings::Read(FlagSetting::AutoClearJournal));
    EXPECT_EQ(settings::Read(IntSetting::AutoPollSeconds), 5);

    ASSERT_TRUE(settings::Write(TextSetting::Port, L"tcp:10.0.0.5:7447"));
    ASSERT_TRUE(settings::Write(TextSetting::FleetPorts, L"COM3;COM4;"));
    ASSERT_TRUE(settings::Write(FlagSetting::OverwriteJournal, false));
    ASSERT_TRUE(settings::Write(FlagSetting::SetEdit, true));
    ASSERT_TRUE(settings::Write(FlagSetting::AutoExchange, true));
    ASSERT_TRUE(settings::Write(FlagSetting::AutoClearJournal, true));
    ASSERT_TRUE(settings::WriteText(loader, settings::kAutoPollSeconds, L"2"));
    // The default "absent" tells a missing entry from a stored one. Flags are stored as "1" and
    // "0".
    EXPECT_EQ(settings::ReadText(loader, settings::kAutoExchange, L"absent"), L"1");
    EXPECT_EQ(settings::ReadText(loader, settings::kAutoClearJournal, L"absent"), L"1");
    EXPECT_EQ(settings::Read(IntSetting::AutoPollSeconds), 2);
    EXPECT_EQ(settings::ReadText(loader, settings::kPort, L"absent"), L"tcp:10.0.0.5:7447");
    EXPECT_EQ(settings::ReadText(loader, settings::kFleetPorts, L"absent"), L"COM3;COM4;");
    EXPECT_EQ(settings::ReadText(loader, settings::kOverwriteJournal, L"absent"), L"0");
    EXPECT_EQ(settings::ReadText(configurator, settings::kSetEdit, L"absent"), L"1");
    // SetEdit belongs to the configurator's file, so the loader's must not have received it.
    EXPECT_EQ(settings::ReadText(loader, settings::kSetEdit, L"absent"), L"absent");
    EXPECT_FALSE(settings::Read(FlagSetting::OverwriteJournal));
    EXPECT_TRUE(settings::Read(FlagSetting::SetEdit));

    // A value written by hand or by an earlier version: any number but 0 is on.
    ASSERT_TRUE(settings::WriteText(loader, settings::kOverwriteJournal, L"2"));
    EXPECT_TRUE(settings::Read(FlagSetting::OverwriteJournal));

    // The days of the journal archive, written by hand: anything but a number is the
    // default, 0 turns the archive off.
    const struct {
        const wchar_t* written;  // nullptr: the key is missing
        int read;
    } days[] = {{nullptr, 30}, {L"0", 0}, {L"7", 7}, {L"-3", 30}, {L"abc", 30}, {L"", 30}};
    // The order counts: the row for the missing key comes first, because nothing here removes the
    // key once a later row has written it. A negative number is treated like text, so -3 gives 30,
    // while 0 is kept as 0.
    for (const auto& value : days) {
        if (value.written)
            ASSERT_TRUE(settings::WriteText(loader, settings::kArchiveDays, value.written));
        EXPECT_EQ(settings::Read(settings::IntSetting::ArchiveDays), value.read)
            << (value.written ? "" : "missing");
    }
}

}  // namespace
