// The journal archive: every journal that arrives whole leaves a durable copy of exactly
// its lines before the journal file changes; nothing else does; old copies go.
#include "exchange/ExchangeCodes.h"
#include "exchange/JournalExchange.h"

#include "ExchangeTestSupport.h"
#include "FullDisk.h"
#include "util/AtomicFile.h"

#include <gmock/gmock.h>

#include <cwchar>
#include <regex>

namespace {

using exchange_tests::Cp1251;
using exchange_tests::ExchangeTest;
using testing_support::FakeTelecom;
using testing_support::ReadFileBytes;
using testing_support::ScopedTelecomFactory;
using testing_support::WriteFileBytes;

// Downloads scripted journals through CJournalExchange and compares the journal file and the
// archive folder byte for byte with what the terminal sent. A test calls Terminal to script the
// next fake and then Download; the fake holds one journal, so each download needs a new call to
// Terminal. ArchiveContent lists the archive as sorted entries, where a trailing backslash marks a
// folder. For the order of the disk steps, RecordingFlush and RecordingMove are put into
// util::DurableReplaceSeam and write to the shared g_durable, which also notes how many calls the
// terminal had seen at each step.
const std::wstring kEnd(1, L'\x0004');

// "YYYY-MM-DD" of today minus the days, local time.
std::wstring DayFolder(int daysAgo)
{
    // Local time goes through the conversions below as plain numbers, with no time zone applied,
    // so a day is exactly 24 hours here.
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    FILETIME file;
    ::SystemTimeToFileTime(&now, &file);
    ULONGLONG ticks = (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    // FILETIME counts units of 100 ns, 10,000,000 to a second, which makes 864,000,000,000 for one
    // day. Working on the count carries over months and years: one day before 1 March comes out as
    // the last day of February.
    ticks -= static_cast<ULONGLONG>(daysAgo) * 24 * 3600 * 10000000ULL;
    file.dwLowDateTime = static_cast<DWORD>(ticks);
    file.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    SYSTEMTIME then;
    ::FileTimeToSystemTime(&file, &then);
    wchar_t text[16];
    std::swprintf(text, 16, L"%04u-%02u-%02u", then.wYear, then.wMonth, then.wDay);
    return text;
}

// The folders of the archive and the files in each, "day\name".
std::vector<std::wstring> ArchiveContent(const std::wstring& dataFolder)
{
    std::vector<std::wstring> content;
    // The data folder must end in a backslash, since the name is simply appended.
    const std::wstring archive = dataFolder + L"archive\\";
    WIN32_FIND_DATAW found;
    // Fails when there is no archive folder, and the result is then an empty list. Tests that
    // expect no copy accept this as well as an empty day folder.
    const HANDLE search = ::FindFirstFileW((archive + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return content;
    // FindFirstFileW has already delivered the first entry, so the body runs before FindNextFileW
    // is called.
    do {
        const std::wstring day = found.cFileName;
        if (day == L"." || day == L"..")
            continue;
        // A folder gets an entry of its own, so an empty one is still visible in the list.
        content.push_back(day + L"\\");
        for (const std::wstring& name : testing_support::FilesIn(archive + day))
            content.push_back(day + L"\\" + name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    // The file system promises no order. Sorting makes lists comparable and puts a folder directly
    // before its files, because "day\" is a prefix of their entries.
    std::sort(content.begin(), content.end());
    return content;
}

class JournalArchiveTest : public ExchangeTest {
protected:
    // A terminal that announces the lines and sends them, as the next download sees it.
    void Terminal(const std::vector<std::wstring>& lines, size_t sent)
    {
        // The scope goes before its terminal: it puts back the factory it found.
        use.reset();
        // The new fake starts with no recorded calls, so Acknowledged and the call counts concern
        // the latest download alone.
        terminal = std::make_unique<FakeTelecom>();
        terminal->RepliesAfter(L"SendCommand 998", {L"1"});
        // Announces all the lines, while the reply to "021" carries just the first sent of them. A
        // smaller sent therefore plays a journal that is cut short; it must not exceed the number
        // of lines.
        terminal->RepliesAfter(L"SendCommand 020", {std::to_wstring(lines.size())});
        std::vector<std::wstring> replies(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(sent));
        // A reply holding the single character U+0004 closes the journal, also when lines are
        // missing before it.
        replies.push_back(kEnd);
        terminal->RepliesAfter(L"SendCommand 021", replies);
        use = std::make_unique<ScopedTelecomFactory>(*terminal);
    }

    int Download(bool overwrite, bool countOnly = false, int days = 30)
    {
        CJournalExchange journal;
        journal.SetObserver(testing_support::ShownMessages());
        // An empty pause lets the exchange run without real waiting.
        journal.SetPause([](unsigned long) {});
        // The name has characters that Windows does not allow in file names, so the tests also see
        // them replaced: "DEV/7:a" appears as "DEV_7_a". With days at 0 the archive is off.
        journal.SetArchive({files.dataFolder, days, L"DEV/7:a"});
        return journal.DownloadJournal(L"COM3", files.journalPath, false, countOnly, FilterSet(), overwrite);
    }

    // "004" is the command that tells the terminal its journal has been taken. It must be missing
    // after any failure to store the lines.
    bool Acknowledged() const
    {
        const auto& calls = terminal->Calls();
        return std::find(calls.begin(), calls.end(), L"SendCommand 004") != calls.end();
    }

    // Declared before the scope that refers to it: members are destroyed in reverse order, so the
    // scope goes first and the fake is still alive.
    std::unique_ptr<FakeTelecom> terminal;
    std::unique_ptr<ScopedTelecomFactory> use;
};

TEST_F(JournalArchiveTest, EachWholeJournalLeavesACopyOfExactlyItsLinesWithOverwriteOnAndOff)
{
    for (const bool overwrite : {true, false}) {
        SCOPED_TRACE(overwrite ? "overwrite" : "append");
        // A fresh folder for each pass, so copies made with overwrite on are not counted in the
        // append pass.
        const testing_support::TempFolder own;
        files = exchange_tests::FilesIn(own);
        WriteFileBytes(files.journalPath, "earlier\r\n");
        Terminal({L"Молоко;1", L"b;2"}, 2);
        ASSERT_EQ(Download(overwrite), kExchangeSuccess);
        Terminal({L"c;3"}, 1);
        ASSERT_EQ(Download(overwrite), kExchangeSuccess);

        // With overwrite on, the second download replaces everything, leaving "c;3". In append
        // mode the earlier text and both journals follow each other.
        EXPECT_EQ(ReadFileBytes(files.journalPath),
                  overwrite ? "c;3\r\n" : "earlier\r\n" + Cp1251(L"Молоко;1") + "\r\nb;2\r\nc;3\r\n");
        // Both downloads, each in a file of its own, even within one second.
        const std::vector<std::wstring> content = ArchiveContent(files.dataFolder);
        // One day folder and two copies. ASSERT, because the entries are indexed below.
        ASSERT_EQ(content.size(), 3u) << ::testing::PrintToString(content);
        const std::wstring day = DayFolder(0);
        EXPECT_EQ(content[0], day + L"\\");
        // Six digits of time, the device name, and "_2" when the name is already taken, as happens
        // when both downloads fall within one second.
        const std::wregex copyName(day + L"\\\\[0-9]{6}_DEV_7_a(_2)?\\.txt");
        EXPECT_TRUE(std::regex_match(content[1], copyName)) << ::testing::PrintToString(content[1]);
        EXPECT_TRUE(std::regex_match(content[2], copyName)) << ::testing::PrintToString(content[2]);
        std::vector<std::string> copies = {ReadFileBytes(files.dataFolder + L"archive\\" + content[1]),
                                           ReadFileBytes(files.dataFolder + L"archive\\" + content[2])};
        // Each copy holds the lines of its own download, also in append mode, where the journal
        // file itself has grown. Which copy has which name is left open.
        EXPECT_THAT(copies, ::testing::UnorderedElementsAre(Cp1251(L"Молоко;1") + "\r\nb;2\r\n", "c;3\r\n"));
    }
}

TEST_F(JournalArchiveTest, NoCopyOfAJournalThatDidNotArriveWholeNorOfTheCountNorWithTheArchiveOff)
{
    const struct {
        const char* name;
        // Two lines are announced in each case, so 1 means that a line is missing and 2 that the
        // journal is whole.
        size_t sent;
        bool countOnly;
        int days;
        int code;
    } cases[] = {
        {"fewer lines than announced", 1, false, 30, kJournalLinesMissing},
        {"the count alone", 2, true, 30, kExchangeSuccess},
        {"the archive off", 2, false, 0, kExchangeSuccess},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const testing_support::TempFolder own;
        files = exchange_tests::FilesIn(own);
        Terminal({L"a", L"b"}, test.sent);
        EXPECT_EQ(Download(true, test.countOnly, test.days), test.code);
        // An empty day folder is allowed. An entry that does not end in a backslash is a file, and
        // so a copy that should not exist.
        for (const std::wstring& entry : ArchiveContent(files.dataFolder))
            EXPECT_EQ(entry.back(), L'\\') << "a copy was left: " << ::testing::PrintToString(entry);
    }
}

// What the durable replacement did, in order, with the number of calls the terminal had
// seen by then; the step numbered failing (from 1) fails.
struct DurableSteps {
    std::vector<std::wstring> steps;
    // Runs parallel to steps: the entry at an index is the number of terminal calls made before
    // that step.
    std::vector<size_t> callsBefore;
    // With 0 no step fails, because the count compared with it in Next is at least 1.
    int failing = 0;
    // Not owned. It has to be set after Terminal, which destroys the previous fake.
    const FakeTelecom* terminal = nullptr;

    // Records the step first and then compares its number. With failing at 2, the first call gives
    // true, and the second is recorded and gives false.
    bool Next(const std::wstring& step)
    {
        steps.push_back(step);
        callsBefore.push_back(terminal->Calls().size());
        return static_cast<int>(steps.size()) != failing;
    }
};
// Global because the functions put into the seam have the plain signatures of the Windows calls
// and no parameter through which a test could pass its state.
DurableSteps g_durable;

BOOL WINAPI RecordingFlush(HANDLE file)
{
    // When the step is to fail, && skips the real call, so the disk is left as it would be had the
    // flush not taken place.
    return g_durable.Next(L"flush") && ::FlushFileBuffers(file);
}

BOOL WINAPI RecordingMove(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    const std::wstring target = to;
    // The name of a copy contains the time and cannot be written into an expected list, so any
    // target below the archive folder is recorded under one fixed name. Other targets keep their
    // file name.
    const bool archive = target.find(L"\\archive\\") != std::wstring::npos;
    const std::wstring name = archive ? L"archive copy" : target.substr(target.find_last_of(L'\\') + 1);
    return g_durable.Next(L"move " + name) && ::MoveFileExW(from, to, flags);
}

// The copy is flushed and in place before the journal file changes and before "004"; a
// copy that cannot be flushed or moved fails the download with the journal untouched.
TEST_F(JournalArchiveTest, TheCopyIsOnTheDiskBeforeTheJournalFileChangesAndBeforeTheTerminalIsTold)
{
    const struct {
        const char* name;
        // Counts the steps of the whole download: 1 and 2 are the flush and the move of the copy,
        // and the journal file's own steps come after them.
        int failing;
        int code;
    } cases[] = {
        {"all steps succeed", 0, kExchangeSuccess},
        {"the copy's flush fails", 1, kJournalFileNotWritten},
        {"the copy's move fails", 2, kJournalFileNotWritten},
    };
    for (const auto& test : cases) {
        for (const bool overwrite : {true, false}) {
            SCOPED_TRACE(std::string(test.name) + (overwrite ? ", overwrite" : ", append"));
            const testing_support::TempFolder own;
            files = exchange_tests::FilesIn(own);
            WriteFileBytes(files.journalPath, "earlier\r\n");
            Terminal({L"a", L"b"}, 2);
            // Cleared on each pass, or the numbering would go on from the previous download and
            // the chosen step would not be the one that fails.
            g_durable = DurableSteps();
            g_durable.failing = test.failing;
            g_durable.terminal = terminal.get();
            // In place just for the download and emptied straight after it, before an ASSERT can
            // leave the test, so no later test runs through the recording functions.
            util::DurableReplaceSeam() = {RecordingFlush, RecordingMove};
            const int code = Download(overwrite);
            util::DurableReplaceSeam() = {};

            EXPECT_EQ(code, test.code);
            if (test.code == kExchangeSuccess) {
                // The journal file goes through the same flush and move in both modes, so
                // appending also ends in a move onto its name.
                EXPECT_EQ(g_durable.steps, (std::vector<std::wstring>{L"flush", L"move archive copy", L"flush",
                                                                      L"move p_journal.txt"}));
                const auto& calls = terminal->Calls();
                // The index of "004" equals the number of calls made before it. If it is 7, a step
                // with a count of 7 came before the command and one with 8 came after it.
                const size_t told = static_cast<size_t>(
                    std::find(calls.begin(), calls.end(), L"SendCommand 004") - calls.begin());
                ASSERT_LT(told, calls.size());
                for (const size_t before : g_durable.callsBefore)
                    EXPECT_LE(before, told) << "a file was put in place after the terminal was told";
            } else {
                // The list ends at the step that failed: the journal file's flush is not even
                // tried when its copy is not in place.
                EXPECT_EQ(g_durable.steps.size(), static_cast<size_t>(test.failing));
                EXPECT_FALSE(Acknowledged());
                EXPECT_EQ(ReadFileBytes(files.journalPath), "earlier\r\n");
                for (const std::wstring& entry : ArchiveContent(files.dataFolder))
                    EXPECT_EQ(entry.back(), L'\\') << "a copy was left: " << ::testing::PrintToString(entry);
            }
        }
    }
}

// A copy that cannot be written fails the download as a journal file that cannot: code
// 10, no "004", the journal and the earlier copies whole.
TEST_F(JournalArchiveTest, AFullDiskWhileArchivingFailsTheDownloadAndKeepsEarlierFilesWhole)
{
    // The rest needs a disk that can really be filled; where there is none, the test is skipped
    // with the reason instead of failing.
    testing_support::FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << disk.Reason();
    files.dataFolder = disk.File(L"");
    files.journalPath = disk.File(L"p_journal.txt");
    WriteFileBytes(files.journalPath, "earlier\r\n");
    Terminal({L"first"}, 1);
    // Leaves one good copy and a journal file while there is still room; these are what the failed
    // downloads must not harm.
    ASSERT_EQ(Download(true), kExchangeSuccess);
    const std::vector<std::wstring> before = ArchiveContent(files.dataFolder);
    // The day folder and one copy, so before[1] below is that copy.
    ASSERT_EQ(before.size(), 2u);
    const std::string journalBefore = ReadFileBytes(files.journalPath);
    ASSERT_TRUE(disk.Fill());
    // 2000 lines of 50 characters and a line break come to 104,000 bytes. Together with the
    // one-line journal this covers both a tiny and a larger write on the full disk.
    const std::vector<std::wstring> longJournal(2000, L"4601234567893;1;1;1;1;501;100;15.12.2026 10:00:00;");
    for (const auto& lines : {std::vector<std::wstring>{L"a"}, longJournal}) {
        for (const bool overwrite : {true, false}) {
            SCOPED_TRACE(std::to_string(lines.size()) + (overwrite ? " lines, overwrite" : " lines, append"));
            Terminal(lines, lines.size());
            // A recorder for each pass, so a message from an earlier pass cannot satisfy the check
            // at the end.
            testing_support::MessageBoxRecorder shown;
            EXPECT_EQ(Download(overwrite), kJournalFileNotWritten);
            EXPECT_FALSE(Acknowledged());
            EXPECT_EQ(ReadFileBytes(files.journalPath), journalBefore);
            // The same list as before also means that no partial or temporary file is left in the
            // archive.
            EXPECT_EQ(ArchiveContent(files.dataFolder), before);
            EXPECT_EQ(ReadFileBytes(files.dataFolder + L"archive\\" + before[1]), "first\r\n");
            ASSERT_FALSE(shown.Messages().empty());
        }
    }
}

TEST_F(JournalArchiveTest, CopiesOlderThanTheDaysGoAtTheNextDownload)
{
    const struct {
        // With 30 the copy of 40 days goes and that of 29 stays; with 2 the one of 29 days goes as
        // well.
        int days;
        std::vector<int> kept;  // of the copies 40, 29 and 1 days old
    } cases[] = {
        {30, {29, 1}},
        {2, {1}},
        {0, {40, 29, 1}},  // the archive off removes nothing either
    };
    for (const auto& test : cases) {
        SCOPED_TRACE("ArchiveDays " + std::to_string(test.days));
        const testing_support::TempFolder own;
        files = exchange_tests::FilesIn(own);
        // Created by hand, because the old copies have to be there before the first download.
        const std::wstring archive = files.dataFolder + L"archive\\";
        ::CreateDirectoryW(archive.c_str(), nullptr);
        for (const int age : {40, 29, 1}) {
            ::CreateDirectoryW((archive + DayFolder(age)).c_str(), nullptr);
            // Named in the archive's own form, six digits and a device, so the clean-up takes it
            // for a copy.
            WriteFileBytes(archive + DayFolder(age) + L"\\000001_COM3.txt", "old\r\n");
        }
        // Files the archive did not write stay, however old their folder.
        ::CreateDirectoryW((archive + L"notes").c_str(), nullptr);
        // The right file name in a folder that is not a date, and below it the reverse: a dated
        // folder with a file name that is not a copy's. Neither may be removed.
        WriteFileBytes(archive + L"notes\\000001_COM3.txt", "mine");
        WriteFileBytes(archive + DayFolder(40) + L"\\readme.txt", "mine");

        Terminal({L"a"}, 1);
        ASSERT_EQ(Download(true, false, test.days), kExchangeSuccess);

        // The folder of 40 days is expected in each case, because readme.txt stays in it. The
        // other day folders are expected to go along with their copy.
        std::vector<std::wstring> expected = {L"notes\\", L"notes\\000001_COM3.txt", DayFolder(40) + L"\\",
                                              DayFolder(40) + L"\\readme.txt"};
        for (const int age : test.kept) {
            // The folder of 40 days is already in the list above, and a second entry would make
            // the comparison fail.
            if (age != 40)
                expected.push_back(DayFolder(age) + L"\\");
            expected.push_back(DayFolder(age) + L"\\000001_COM3.txt");
        }
        // Today's folder and copy come from the download itself and are left out by comparing the
        // first 10 characters, the length of a date.
        std::vector<std::wstring> content;
        for (const std::wstring& entry : ArchiveContent(files.dataFolder))
            if (entry.compare(0, 10, DayFolder(0)) != 0)
                content.push_back(entry);
        // content was sorted by ArchiveContent and filtering keeps that order, so sorting the
        // expected list is enough for a direct comparison.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(content, expected);
    }
}

}  // namespace
