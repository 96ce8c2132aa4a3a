// The automatic exchange through the registered telecom.dll against termsim.exe in
// cradles: a terminal is placed and taken away by making and deleting its cradle file.
#include "fleet/AutoExchange.h"
#include "fleet/JournalClear.h"
#include "exchange/ExchangeCodes.h"
#include "exchange/ExchangeLog.h"
#include "exchange/JournalArchive.h"
#include "exchange/JournalExchange.h"

#include "ExchangeTestSupport.h"
#include "TermSim.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using exchange_tests::FilesIn;
using testing_support::Quote;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::TermSim;
using testing_support::WriteFileBytes;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The pause between two looks at the ports, kept short so that a placement or removal is noticed
// soon.
constexpr DWORD kPollMs = 150;

// Makes a journal in the simulator's form, with LF line ends. The operation is part of the
// barcode, so JournalLines(2, 5) gives lines beginning 4650001 and 4650002, and journals made for
// different operations have no line in common. A count of 0 gives an empty journal.
std::string JournalLines(int count, int operation = 1)
{
    std::string lines;
    for (int i = 1; i <= count; ++i)
        lines += "46" + std::to_string(operation) + "000" + std::to_string(i) + ";1;" + std::to_string(operation) +
                 ";1;1;501;100;15.12.2026 10:00:00;\n";
    return lines;
}

// The same lines as the PC stores them.
std::string StoredLines(const std::string& lines)
{
    // The lines are plain ASCII, so the line end is the only difference between the two forms.
    std::string stored;
    for (const char c : lines)
        stored += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return stored;
}

using Cradle = testing_support::TermSimInCradle;

// A test adds cradles, writes their journals, places some of them and starts the watch; from then
// on it follows the rows by polling. Row numbers equal the order of AddCradle calls, because Start
// hands over the ports in that order.
class AutoExchangeLink : public ::testing::Test {
protected:
    Cradle& AddCradle(const std::string& scenario = std::string(), const std::wstring& options = std::wstring())
    {
        // Each cradle is held by pointer, so the reference returned here stays valid when later
        // calls make the vector grow.
        cradles.push_back(std::make_unique<Cradle>(scenario, options));
        EXPECT_TRUE(cradles.back()->Terminal().Listening());
        return *cradles.back();
    }

    // The plain job: tests add directories, archiving or clearing as they need.
    AutoExchangeJob Job() const
    {
        AutoExchangeJob job;
        job.files = files;
        job.pollMs = kPollMs;
        return job;
    }

    bool Start(const AutoExchangeJob& job)
    {
        std::vector<std::wstring> ports;
        for (const auto& cradle : cradles)
            ports.push_back(cradle->PortText());
        return automatic.Start(ports, job);
    }

    // Waits until the condition holds; false after the limit.
    static bool WaitUntil(const std::function<bool()>& done, DWORD limitMs = 30000)
    {
        // The condition is tested before the clock, so one that comes true during the last sleep
        // still counts.
        const ULONGLONG end = ::GetTickCount64() + limitMs;
        while (!done()) {
            if (::GetTickCount64() > end)
                return false;
            ::Sleep(20);
        }
        return true;
    }
    // Until the row has ended that many cycles.
    bool CyclesEnded(size_t row, int cycles, DWORD limitMs = 30000) const
    {
        // Takes one copy of the row, so that the count and the state belong to the same moment.
        // The state is checked as well, because a row that is running again does not yet show a
        // final result.
        return WaitUntil([&] {
            const AutoRow watched = automatic.Row(row);
            return watched.cycles >= cycles && watched.shown.state != RowState::Running;
        }, limitMs);
    }
    bool Present(size_t row, bool present) const
    {
        return WaitUntil([&] { return automatic.Row(row).present == present; });
    }
    // Ends the watch and waits for its threads.
    bool End()
    {
        // The poll comes before Wait so that a watch that does not end is reported as false by the
        // time limit.
        automatic.EndWatch();
        const bool ended = WaitUntil([&] { return !automatic.Running(); });
        automatic.Wait();
        return ended;
    }

    // WriteWares(2) writes "1;Ware 1;4601" and "2;Ware 2;4602"; the count reappears as the number
    // of records in the log.
    void WriteWares(int count) const
    {
        std::string bytes;
        for (int i = 1; i <= count; ++i)
            bytes += std::to_string(i) + ";Ware " + std::to_string(i) + ";460" + std::to_string(i) + "\r\n";
        WriteFileBytes(files.waresPath, bytes);
    }

    // The log's lines as "source|port|device|exchange|records|code", oldest first.
    std::vector<std::wstring> LogLines() const
    {
        std::vector<std::wstring> lines;
        for (const auto& fields : ReadExchangeLog(files.dataFolder, 1000)) {
            // Shorter lines are passed over because field 6 is read below. Field 0 is left out of
            // the result.
            if (fields.size() < 7)
                continue;
            // The log is read newest first; inserting at the front turns it round.
            lines.insert(lines.begin(), fields[1] + L"|" + fields[2] + L"|" + fields[3] + L"|" + fields[4] + L"|" +
                                            fields[5] + L"|" + fields[6]);
        }
        return lines;
    }

    // The archive's copies of the terminal's journals, oldest first.
    std::vector<std::string> ArchivedCopies(const std::wstring& deviceId) const
    {
        std::vector<std::wstring> paths;
        const std::wstring archive = JournalArchiveFolder(files.dataFolder);
        WIN32_FIND_DATAW found;
        const HANDLE days = ::FindFirstFileW((archive + L"*").c_str(), &found);
        // No archive folder simply means that nothing has been archived.
        if (days == INVALID_HANDLE_VALUE)
            return {};
        do {
            // Skips loose files and the entries "." and "..", leaving the folders of the days.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || found.cFileName[0] == L'.')
                continue;
            const std::wstring day = archive + found.cFileName + L"\\";
            // In "101500_SN-0001.txt" the underscore stands at position 6 and the id ends before
            // position 14, where a dot or an underscore must follow. A longer id such as SN-00012
            // has a digit there and is not taken for SN-0001. The size check keeps that position
            // inside the name.
            for (const std::wstring& name : testing_support::FilesIn(day))
                // HHMMSS_<id>.txt, HHMMSS_<id>_2.txt, ...
                if (name.find(L"_" + deviceId) == 6 && name.size() > 7 + deviceId.size() &&
                    (name[7 + deviceId.size()] == L'.' || name[7 + deviceId.size()] == L'_'))
                    paths.push_back(day + name);
        } while (::FindNextFileW(days, &found));
        ::FindClose(days);
        // Sorting whole paths orders the copies by day folder and then by time. For two copies of
        // one second, ".txt" sorts before "_2.txt".
        std::sort(paths.begin(), paths.end());
        std::vector<std::string> copies;
        for (const std::wstring& path : paths)
            copies.push_back(ReadFileBytes(path));
        return copies;
    }

    TempFolder folder;
    ProjectFiles files = FilesIn(folder);
    std::vector<std::unique_ptr<Cradle>> cradles;
    // Declared last so that it is destroyed first, while the cradles and the folder it works with
    // still exist.
    CAutoExchange automatic;
};

// Terminals come and go: each placement is one cycle (journal, then the directories);
// one that stays is not exchanged again, one that was away is; one that refuses its
// journal ends its cycle there; the looks themselves are not logged.
TEST_F(AutoExchangeLink, EachPlacementIsOneCycleAndATerminalThatStaysIsNotExchangedAgain)
{
    WriteWares(20);
    Cradle& first = AddCradle("device=SN-0001\n");
    Cradle& refusing = AddCradle("device=SN-0002\nrefuse=CMD 021\n");
    // Added but not placed: its row exists from the start and has to stay absent, with no cycles,
    // until Place is called.
    Cradle& later = AddCradle("device=SN-0003\n", L"--protocol 1");
    first.WriteJournal(JournalLines(3));
    refusing.WriteJournal(JournalLines(2));
    first.Place();
    refusing.Place();
    AutoExchangeJob job = Job();
    job.directories.Set(DirectoryKind::Wares);
    job.archiveDays = 30;
    ASSERT_TRUE(Start(job));
    // A second start is refused while the first watch is running.
    EXPECT_FALSE(Start(job));

    ASSERT_TRUE(CyclesEnded(0, 1));
    ASSERT_TRUE(CyclesEnded(1, 1));
    EXPECT_TRUE(Present(2, false));
    EXPECT_EQ(automatic.Row(2).cycles, 0);
    const std::wstring firstFile = files.dataFolder + L"journal_SN-0001.txt";
    EXPECT_EQ(automatic.Row(0).shown.resultCode, 0);
    EXPECT_EQ(automatic.Row(0).shown.state, RowState::Succeeded);
    EXPECT_EQ(automatic.Row(0).shown.resultText,
              L"Журнал выгружен в journal_SN-0001.txt! Справочники загружены успешно!");
    EXPECT_EQ(ReadFileBytes(firstFile), StoredLines(JournalLines(3)));
    EXPECT_EQ(automatic.Row(1).shown.state, RowState::Failed);
    EXPECT_EQ(automatic.Row(1).shown.resultCode, kTerminalNotAnswering);
    // The directories come after the journal, so a terminal that refused its journal must not have
    // been sent any.
    EXPECT_THAT(refusing.Terminal().Requests(), Not(Contains("CMD 111")));
    EXPECT_THAT(refusing.Terminal().Requests(), Not(Contains("CMD 151")));
    EXPECT_EQ(ReadFileBytes(refusing.Terminal().StateFile(L"wares.txt")), "");

    later.Place();
    ASSERT_TRUE(CyclesEnded(2, 1));
    EXPECT_EQ(automatic.Row(2).shown.resultCode, 0);
    // Journal empty: the directories go all the same.
    EXPECT_EQ(automatic.Row(2).shown.resultText, L"Журнал пуст. Справочники загружены успешно!");
    const std::string wares = ReadFileBytes(later.Terminal().StateFile(L"wares.txt"));
    EXPECT_EQ(std::count(wares.begin(), wares.end(), '\n'), 20);

    // Several looks later the terminals that stayed are still not exchanged again.
    const long looks = first.Sent("CMD --h");
    // Each look sends CMD --h, so three more of them prove that the watch saw the terminal again
    // before the counts below are checked.
    ASSERT_TRUE(WaitUntil([&] { return first.Sent("CMD --h") >= looks + 3; }));
    EXPECT_EQ(first.Sent("CMD 021"), 1);
    EXPECT_EQ(automatic.Row(0).cycles, 1);

    // Away for one look, back: exchanged again.
    first.TakeAway();
    // The watch must have seen the cradle empty before the terminal returns. A removal and return
    // between two looks would go unnoticed and start no cycle.
    ASSERT_TRUE(Present(0, false));
    first.WriteJournal(JournalLines(4));
    first.Place();
    ASSERT_TRUE(CyclesEnded(0, 2));
    EXPECT_EQ(ReadFileBytes(firstFile), StoredLines(JournalLines(4)));
    ASSERT_TRUE(End());
    // The first journal, replaced in its file by the second, is in the archive.
    EXPECT_THAT(ArchivedCopies(L"SN-0001"),
                ElementsAre(StoredLines(JournalLines(3)), StoredLines(JournalLines(4))));
    // The refused download brought no lines, so it leaves no copy.
    EXPECT_THAT(ArchivedCopies(L"SN-0002"), ElementsAre());

    const std::wstring port0 = first.PortText();
    const std::wstring port1 = refusing.PortText();
    const std::wstring port2 = later.PortText();
    const std::vector<std::wstring> lines = LogLines();
    // Two lines for the first terminal, one for the refusing one, two for the late one and two for
    // the first one's return make seven. The looks in between add none.
    ASSERT_EQ(lines.size(), 7u) << testing::PrintToString(lines);
    // The first two terminals' cycles ran at once.
    EXPECT_THAT(std::vector<std::wstring>(lines.begin(), lines.begin() + 3),
                ::testing::UnorderedElementsAre(L"автообмен|" + port0 + L"|SN-0001|журнал|3|0",
                                                L"автообмен|" + port0 + L"|SN-0001|справочники|20|0",
                                                L"автообмен|" + port1 + L"|SN-0002|журнал|0|4"));
    // From here on the cycles ran one after another, so the order is fixed. The empty journal is
    // logged with code 50, although that row's own result is 0.
    EXPECT_THAT(std::vector<std::wstring>(lines.begin() + 3, lines.end()),
                ElementsAre(L"автообмен|" + port2 + L"|SN-0003|журнал|0|50",
                            L"автообмен|" + port2 + L"|SN-0003|справочники|20|0",
                            L"автообмен|" + port0 + L"|SN-0001|журнал|4|0",
                            L"автообмен|" + port0 + L"|SN-0001|справочники|20|0"));
}

// The terminal's journal is cleared only after the whole journal came and is on disk,
// and only when the terminal on the port still holds exactly those lines.
TEST_F(AutoExchangeLink, TheJournalIsClearedOnlyWhenEveryLineTheTerminalHoldsIsOnDisk)
{
    // The terminals differ in one condition each. In the filter case the terminal holds four lines
    // but lets only the two with operation 5 through; the download itself succeeds, and only the
    // comparison of 2 with 4 keeps the journal from being cleared.
    const struct Case {
        const char* name;
        std::string scenario;
        std::string journal;
        const char* filters;  // the terminal's filters left from an earlier exchange
        bool fileInTheWay;    // the journal file cannot be written
        int code;
        // Decides two checks: whether CMD 001 was sent, and whether the journal is empty or
        // unchanged afterwards. The empty journal succeeds without a clear, as there is nothing to
        // remove.
        bool cleared;
    } cases[] = {
        {"whole journal", "", JournalLines(3), nullptr, false, 0, true},
        {"fewer lines than announced", "journal_short=1\n", JournalLines(3), nullptr, false, kJournalLinesMissing,
         false},
        {"more lines than announced", "journal_extra=2\n", JournalLines(3), nullptr, false, kJournalLinesMissing,
         false},
        {"a filter hid lines", "", JournalLines(2, 1) + JournalLines(2, 5), "operation=5\n", false,
         kJournalNotCleared, false},
        {"link dropped in the download", "drop_after=12\n", JournalLines(3), nullptr, false, kTerminalNotAnswering,
         false},
        {"journal file not written", "", JournalLines(3), nullptr, true, kJournalFileNotWritten, false},
        {"empty journal", "", "", nullptr, false, 0, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The device id carries the case number, so every case has its own journal file, and row i
        // belongs to case i.
        Cradle& cradle = AddCradle("device=CL-" + std::to_string(i) + "\n" + cases[i].scenario);
        cradle.WriteJournal(cases[i].journal);
        if (cases[i].filters)
            WriteFileBytes(cradle.Terminal().StateFile(L"filters.txt"), cases[i].filters);
        // A folder with the journal file's name makes it impossible to create the file there.
        if (cases[i].fileInTheWay)
            ::CreateDirectoryW((files.dataFolder + L"journal_CL-" + std::to_wstring(i) + L".txt").c_str(), nullptr);
        cradle.Place();
    }
    AutoExchangeJob job = Job();
    job.clearJournal = true;
    job.archiveDays = 30;
    ASSERT_TRUE(Start(job));
    for (size_t i = 0; i < std::size(cases); ++i)
        ASSERT_TRUE(CyclesEnded(i, 1)) << cases[i].name;
    ASSERT_TRUE(End());

    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Cradle& cradle = *cradles[i];
        EXPECT_EQ(automatic.Row(i).shown.resultCode, cases[i].code);
        EXPECT_EQ(cradle.Sent("CMD 001"), cases[i].cleared ? 1 : 0);
        EXPECT_EQ(cradle.Journal(), cases[i].cleared ? "" : cases[i].journal);
    }
    EXPECT_THAT(automatic.Row(3).shown.resultText,
                HasSubstr(L"Журнал терминала не очищен: в терминале 4 строк, выгружено 2."));
    EXPECT_EQ(ReadFileBytes(files.dataFolder + L"journal_CL-0.txt"), StoredLines(JournalLines(3)));
    EXPECT_THAT(ArchivedCopies(L"CL-0"), ElementsAre(StoredLines(JournalLines(3))));
    EXPECT_THAT(LogLines(), Contains(L"автообмен|" + cradles[0]->PortText() + L"|CL-0|очистка журнала|0|0"));
    // A clear that was held back is logged too, with its own code, on the line of the terminal
    // concerned.
    EXPECT_THAT(LogLines(),
                Contains(L"автообмен|" + cradles[3]->PortText() + L"|CL-3|очистка журнала|0|91"));
    // Reads the log directly because LogLines drops the text in field 7.
    const auto logged = ReadExchangeLog(files.dataFolder, 1000);
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::vector<std::wstring>& fields) {
        return fields.size() > 7 && fields[7] == L"Журнал терминала не очищен: в терминале 4 строк, выгружено 2.";
    }));
}

// Two terminals with one device id in the cradles at once: one journal file, one download
// at a time; the second ends with a clear result and keeps its journal.
TEST_F(AutoExchangeLink, TwoTerminalsWithOneDeviceIdNeverShareTheJournalFile)
{
    // About 10 ms a line: the first download lasts seconds, long after the twin's look.
    Cradle& first = AddCradle("device=SN-0007\n", L"--protocol 1 --reply-delay-ms 10");
    Cradle& twin = AddCradle("device=SN-0007\n", L"--protocol 1 --reply-delay-ms 10");
    first.WriteJournal(JournalLines(400));
    // Operation 2 makes these lines differ from the first terminal's, so a mixed file could not
    // match.
    twin.WriteJournal(JournalLines(300, 2));
    first.Place();
    AutoExchangeJob job = Job();
    job.clearJournal = true;
    ASSERT_TRUE(Start(job));
    // The twin is placed only once the first download is under way, so it is certain which of the
    // two holds the journal file.
    ASSERT_TRUE(WaitUntil([&] { return automatic.Row(0).shown.steps > 0; }));
    twin.Place();
    ASSERT_TRUE(CyclesEnded(1, 1));
    // The twin's cycle has ended while the first is still running, which shows that it was turned
    // away at once and did not wait for its turn.
    EXPECT_EQ(automatic.Row(0).shown.state, RowState::Running);
    ASSERT_TRUE(CyclesEnded(0, 1));
    ASSERT_TRUE(End());

    const std::wstring file = files.dataFolder + L"journal_SN-0007.txt";
    EXPECT_EQ(automatic.Row(0).shown.resultCode, 0);
    EXPECT_EQ(ReadFileBytes(file), StoredLines(JournalLines(400)));
    EXPECT_EQ(first.Sent("CMD 001"), 1);
    EXPECT_EQ(automatic.Row(1).shown.resultCode, kJournalFileNotWritten);
    EXPECT_EQ(automatic.Row(1).shown.resultText, L"Терминал с тем же DeviceID на порту " +
                                                     first.PortText() + L" уже выгружает журнал в " +
                                                     file + L"!");
    EXPECT_EQ(twin.Journal(), JournalLines(300, 2));
    EXPECT_EQ(twin.Sent("CMD 001"), 0);
    // The refusal comes before the download command, so the twin never begins to send its journal.
    EXPECT_EQ(twin.Sent("CMD 021"), 0);
}

// A cradle unplugged in the middle of a download: the earlier file stays, nothing is
// cleared; placed again, the whole journal comes.
TEST_F(AutoExchangeLink, ATerminalTakenAwayMidDownloadLosesNothingAndIsExchangedWhenBack)
{
    Cradle& cradle = AddCradle("device=SN-0042\n", L"--protocol 1 --reply-delay-ms 5");
    cradle.WriteJournal(JournalLines(2000));
    const std::wstring file = files.dataFolder + L"journal_SN-0042.txt";
    WriteFileBytes(file, "earlier\r\n");
    cradle.Place();
    AutoExchangeJob job = Job();
    job.clearJournal = true;
    // The download is to be added behind what the file holds, so the test can tell an untouched
    // file from one with part of a journal.
    job.overwriteJournal = false;
    ASSERT_TRUE(Start(job));
    // At 5 ms a reply, 2000 lines take at least ten seconds, so after some twenty steps the
    // download is still far from its end.
    ASSERT_TRUE(WaitUntil([&] { return automatic.Row(0).shown.steps > 20; }));
    cradle.TakeAway();
    ASSERT_TRUE(CyclesEnded(0, 1));
    EXPECT_EQ(automatic.Row(0).shown.state, RowState::Failed);
    EXPECT_EQ(automatic.Row(0).shown.resultCode, kTerminalNotAnswering);
    EXPECT_EQ(ReadFileBytes(file), "earlier\r\n");
    // No working file beginning with "~dl" may remain in the folder after the broken download.
    EXPECT_THAT(testing_support::FilesIn(folder.Path()), Not(Contains(StartsWith(L"~dl"))));
    ASSERT_TRUE(Present(0, false));

    cradle.Place();
    // The full journal has to come this time, so the limit is twice the usual one.
    ASSERT_TRUE(CyclesEnded(0, 2, 60000));
    ASSERT_TRUE(End());
    EXPECT_EQ(automatic.Row(0).shown.resultCode, 0);
    // The earlier line stands once and the whole journal follows once: nothing from the broken
    // attempt was added.
    EXPECT_EQ(ReadFileBytes(file), "earlier\r\n" + StoredLines(JournalLines(2000)));
    EXPECT_EQ(cradle.Journal(), "");
}

// "Остановить" ends a cycle at its next safe point and the watch with it; ending only the
// watch lets the running cycle finish.
TEST_F(AutoExchangeLink, StopEndsTheCycleAtASafePointEndingTheWatchLetsItFinish)
{
    // Both runs are interrupted at the same stage of the download, so the difference in their
    // results comes from the call alone.
    const struct {
        bool stop;
        RowState state;
        int code;
        bool acknowledged;  // "004" told the terminal that its journal came
    } cases[] = {{true, RowState::Stopped, kStoppedByOperator, false}, {false, RowState::Succeeded, 0, true}};
    for (const auto& run : cases) {
        SCOPED_TRACE(run.stop ? "stop" : "end of the watch");
        // Removes the cradle of the pass before, so that the new one is row 0 again. The watch has
        // ended by then, as each pass finishes with Wait.
        cradles.clear();
        Cradle& cradle = AddCradle("device=SN-0050\n", L"--protocol 1 --reply-delay-ms 5");
        cradle.WriteJournal(JournalLines(600));
        const std::wstring file = files.dataFolder + L"journal_SN-0050.txt";
        ::DeleteFileW(file.c_str());
        cradle.Place();
        AutoExchangeJob job = Job();
        job.clearJournal = true;
        ASSERT_TRUE(Start(job));
        ASSERT_TRUE(WaitUntil([&] { return automatic.Row(0).shown.steps > 20; }));
        if (run.stop)
            automatic.Stop();
        else
            automatic.EndWatch();
        // Both calls end the watch at once, but the cycle may still be running; hence the separate
        // wait for Running below.
        EXPECT_FALSE(automatic.Watching());
        ASSERT_TRUE(WaitUntil([&] { return !automatic.Running(); }));
        automatic.Wait();
        EXPECT_EQ(automatic.Row(0).shown.state, run.state);
        EXPECT_EQ(automatic.Row(0).shown.resultCode, run.code);
        EXPECT_EQ(cradle.Sent("CMD 004"), run.acknowledged ? 1 : 0);
        // The clear depends on a complete journal, so a stopped cycle must send neither the
        // acknowledgement nor the clear command.
        EXPECT_EQ(cradle.Sent("CMD 001"), run.acknowledged ? 1 : 0);
        // The file was deleted before the start, so after a stop an empty result means that no
        // part of the journal was left behind.
        EXPECT_EQ(ReadFileBytes(file), run.acknowledged ? StoredLines(JournalLines(600)) : "");
    }
}

}  // namespace
