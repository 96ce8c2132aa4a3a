// The fleet through the registered telecom.dll against several termsim.exe at once:
// each row on its own worker thread with its own component instance.
#include "fleet/Fleet.h"
#include "exchange/ExchangeCodes.h"
#include "exchange/ExchangeLog.h"
#include "exchange/JournalExchange.h"

#include "ExchangeTestSupport.h"
#include "TermSim.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <set>

namespace {

using exchange_tests::FilesIn;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::TermSim;
using testing_support::WriteFileBytes;
using ::testing::Contains;
using ::testing::Not;

// A port where nothing listens: the link cannot be opened.
const wchar_t kNobody[] = L"tcp:127.0.0.1:1";

// Rows are numbered in the order of the Terminal and AddPort calls, and the tests rely on that.
// Members are destroyed in reverse order of declaration, so fleet, declared last, goes first,
// while the lock, the event and the maps its callbacks use still exist.
class FleetLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(finished);
        // Rows run on worker threads, so endedAt and stepped are changed only under the lock. The
        // row is read before the lock is taken.
        fleet.SetCallbacks(
            [this](size_t row) {
                const FleetRow shown = fleet.Row(row);
                std::lock_guard<std::mutex> guard(lock);
                // The first notice of a row in a state other than Running fixes its end time; the
                // count check keeps later notices from moving it.
                if (shown.state != RowState::Running && !endedAt.count(row))
                    endedAt[row] = ::GetTickCount64();
                if (shown.steps > 0)
                    stepped.insert(row);
            },
            [this] { ::SetEvent(finished.Get()); });
    }

    // A simulator of its own folder; the scenario as termsim takes it.
    TermSim& Terminal(const std::string& scenario = std::string(), const std::wstring& options = std::wstring())
    {
        // Both vectors hold pointers, so the reference returned here stays valid when a later call
        // makes the vectors grow.
        folders.push_back(std::make_unique<TempFolder>());
        terminals.push_back(std::make_unique<TermSim>(*folders.back(), scenario, options));
        EXPECT_TRUE(terminals.back()->Listening());
        EXPECT_TRUE(fleet.AddPort(terminals.back()->PortText()));
        return *terminals.back();
    }

    // Runs the job and waits for its end; false when it had not ended after the limit.
    bool Run(const FleetJob& job, DWORD limitMs = 60000)
    {
        ::ResetEvent(finished.Get());
        // An end time left from an earlier run would defeat the count check of the row callback.
        // stepped is kept from run to run.
        endedAt.clear();
        start = ::GetTickCount64();
        if (!fleet.Start(job))
            return false;
        // The outcome is settled before Wait, so a run that ends only after the limit still
        // returns false.
        const bool ended = ::WaitForSingleObject(finished.Get(), limitMs) == WAIT_OBJECT_0;
        fleet.Wait();
        return ended;
    }

    FleetJob Job(FleetOperation operation) const
    {
        FleetJob job;
        job.operation = operation;
        job.files = files;
        return job;
    }

    // Reaches only rows that exist already, so it comes after the last Terminal call and before a
    // single row is unticked.
    void TickAll()
    {
        for (size_t row = 0; row < fleet.Count(); ++row)
            fleet.SetTicked(row, true);
    }

    // Record 5 becomes "5;Ware 5;4605" and CR LF, the same text the stop test waits for in a DATA
    // request.
    static void WriteRecords(const std::wstring& path, int count)
    {
        std::string bytes;
        for (int i = 1; i <= count; ++i)
            bytes += std::to_string(i) + ";Ware " + std::to_string(i) + ";460" + std::to_string(i) + "\r\n";
        WriteFileBytes(path, bytes);
    }

    // A count of 2 gives lines starting 460001 and 460002. They end in a bare LF, while the files
    // on the PC are expected with CR LF.
    static std::string JournalLines(int count)
    {
        std::string lines;
        for (int i = 1; i <= count; ++i)
            lines += "46000" + std::to_string(i) + ";1;1;1;1;501;100;15.12.2026 10:00:00;\n";
        return lines;
    }

    TempFolder folder;
    ProjectFiles files = FilesIn(folder);
    std::vector<std::unique_ptr<TempFolder>> folders;
    // Declared after folders so that each simulator is destroyed before the folder it works in.
    std::vector<std::unique_ptr<TermSim>> terminals;
    // Manual reset: the event stays set once the fleet has finished, even if that happens before
    // the test starts to wait.
    util::CHandle finished{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::mutex lock;
    std::map<size_t, ULONGLONG> endedAt;
    std::set<size_t> stepped;
    ULONGLONG start = 0;
    CFleet fleet;
};

TEST_F(FleetLink, FindIdentifiesEveryPortAtOnceAndTicksOnlyThoseThatAnswered)
{
    Terminal("device=SN-0001\nterminal=T-100\n");
    Terminal("device=SN-0002\nprogram=Scan\nversion=4.4.0\n", L"--protocol 1");
    Terminal("silent=PING\n");
    ASSERT_TRUE(fleet.AddPort(kNobody));
    // A port already in the fleet is refused and adds no row, hence the count of 4 below.
    EXPECT_FALSE(fleet.AddPort(terminals[0]->PortText()));

    ASSERT_TRUE(Run(Job(FleetOperation::Identify)));

    // One entry per row, in the order the ports were added. The test ticks nothing itself, so the
    // ticks are those the identification left.
    const struct {
        bool ticked;
        RowState state;
        int code;
        std::wstring text;
        const wchar_t* deviceId;
        const wchar_t* protocol;
    } expected[] = {
        {true, RowState::Succeeded, 0, L"Нет ошибок", L"SN-0001", L"3"},
        {true, RowState::Succeeded, 0, L"Нет ошибок", L"SN-0002", L"1"},
        // Of many ports, the silent one is named.
        {false, RowState::Failed, kTerminalNotAnswering,
         L"Ошибка! Терминал не отвечает! (порт " + terminals[2]->PortText() + L")", L"", L""},
        {false, RowState::Failed, kPortNotOpened, L"Ошибка! Не удается открыть порт!", L"", L""},
    };
    ASSERT_EQ(fleet.Count(), 4u);
    for (size_t row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const FleetRow shown = fleet.Row(row);
        EXPECT_EQ(shown.ticked, expected[row].ticked);
        EXPECT_EQ(shown.state, expected[row].state);
        EXPECT_EQ(shown.resultCode, expected[row].code);
        EXPECT_EQ(shown.resultText, expected[row].text);
        EXPECT_EQ(shown.deviceId, expected[row].deviceId);
        EXPECT_EQ(shown.protocolVersion, expected[row].protocol);
    }
    EXPECT_EQ(fleet.Row(1).programName, L"Scan");
    EXPECT_EQ(fleet.Row(1).programVersion, L"4.4.0");
    // The silent terminal's three seconds held up neither answering terminal.
    EXPECT_LT(endedAt[0], endedAt[2]);
    EXPECT_LT(endedAt[1], endedAt[2]);
}

TEST_F(FleetLink, UploadGoesToEveryTickedTerminalAtOnceAndEachRowEndsWithItsOwnResult)
{
    WriteRecords(files.waresPath, 50);
    WriteRecords(files.employeesPath, 3);
    TermSim& good = Terminal();
    TermSim& other = Terminal("", L"--protocol 1");
    TermSim& refusing = Terminal("sync_reply=ERR;3;Нет данных\n");
    // Drops the link at the 20th frame: inside the wares directory.
    TermSim& dropping = Terminal("drop_after=20\n");
    TermSim& unticked = Terminal();
    TickAll();
    fleet.SetTicked(4, false);
    FleetJob job = Job(FleetOperation::Upload);
    job.directories.Set(DirectoryKind::Wares);
    job.directories.Set(DirectoryKind::Employees);

    ASSERT_TRUE(Run(job));

    EXPECT_EQ(fleet.Row(0).resultCode, 0);
    EXPECT_EQ(fleet.Row(0).resultText, L"Справочники загружены успешно!");
    EXPECT_EQ(fleet.Row(1).resultCode, 0);
    // The reply "ERR;3;..." shows up as code 203, and its text becomes the first line of the row's
    // text, ahead of the cancellation message.
    EXPECT_EQ(fleet.Row(2).resultCode, 203);
    EXPECT_EQ(fleet.Row(2).resultText, L"Нет данных\nЗагрузка справочников отменена!");
    EXPECT_EQ(fleet.Row(3).resultCode, kTerminalNotAnswering);
    EXPECT_EQ(fleet.Row(3).state, RowState::Failed);
    EXPECT_FALSE(fleet.Row(3).resultText.empty());
    EXPECT_EQ(fleet.Row(4).state, RowState::Idle);
    for (TermSim* terminal : {&good, &other}) {
        const std::string wares = ReadFileBytes(terminal->StateFile(L"wares.txt"));
        EXPECT_EQ(std::count(wares.begin(), wares.end(), '\n'), 50);
        EXPECT_FALSE(ReadFileBytes(terminal->StateFile(L"employees.txt")).empty());
    }
    // Neither a refusal nor a link broken after part of the records may leave wares behind in the
    // terminal.
    for (TermSim* terminal : {&refusing, &dropping, &unticked})
        EXPECT_TRUE(ReadFileBytes(terminal->StateFile(L"wares.txt")).empty());
    EXPECT_THAT(unticked.Requests(), Not(Contains("CMD 002")));
    EXPECT_TRUE(stepped.count(0));
}

// Every row's exchange leaves its line in the log, the rows' lines in any order; the
// journals arrive in the archive under their DeviceIDs.
TEST_F(FleetLink, EveryRowsExchangeIsLoggedAndEveryJournalArchived)
{
    WriteRecords(files.waresPath, 5);
    TermSim& first = Terminal("device=SN-1\n");
    TermSim& refusing = Terminal("device=SN-2\nsync_reply=ERR;3;Нет данных\n");
    ASSERT_TRUE(fleet.AddPort(kNobody));
    WriteFileBytes(first.StateFile(L"journal.txt"), JournalLines(3));
    WriteFileBytes(refusing.StateFile(L"journal.txt"), JournalLines(2));
    fleet.SetArchiveDays(30);

    // The identification has to come first: it leaves the port where nobody listens unticked, so
    // the two later runs add no log line for it. That gives 3 + 2 + 2 = 7 lines.
    ASSERT_TRUE(Run(Job(FleetOperation::Identify)));
    FleetJob upload = Job(FleetOperation::Upload);
    upload.directories.Set(DirectoryKind::Wares);
    ASSERT_TRUE(Run(upload));
    ASSERT_TRUE(Run(Job(FleetOperation::DownloadJournals)));

    // A multiset ignores the order in which the rows finished, yet still notices a line written
    // twice.
    std::multiset<std::wstring> logged;
    for (const std::vector<std::wstring>& fields : ReadExchangeLog(files.dataFolder, 100)) {
        ASSERT_EQ(fields.size(), 9u);
        EXPECT_EQ(fields[1], L"терминалы");
        // Fields 2 to 7 are joined: port, device, operation, count, code and text. Fields 0 and 8
        // are not compared.
        std::wstring line = fields[2];
        for (size_t field = 3; field < 8; ++field)
            line += L";" + fields[field];
        logged.insert(line);
    }
    const std::wstring a = first.PortText(), b = refusing.PortText(), nobody = kNobody;
    // The line break in the refused upload's text appears as a space in the log. The counts are
    // the 5 wares and the 3 and 2 journal lines written above; upload lines carry no DeviceID.
    EXPECT_EQ(logged, (std::multiset<std::wstring>{
                          a + L";SN-1;идентификация;0;0;Нет ошибок",
                          b + L";SN-2;идентификация;0;0;Нет ошибок",
                          nobody + L";;идентификация;0;3;Ошибка открытия порта",
                          a + L";;справочники;5;0;Нет ошибок",
                          b + L";;справочники;5;203;Нет данных Загрузка справочников отменена!",
                          a + L";SN-1;журнал;3;0;Нет ошибок",
                          b + L";SN-2;журнал;2;0;Нет ошибок",
                      }));

    const std::wstring archive = files.dataFolder + L"archive\\";
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((archive + L"20*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    const std::wstring day = found.cFileName;
    ::FindClose(search);
    std::map<std::wstring, std::string> copies;
    for (const std::wstring& name : testing_support::FilesIn(archive + day)) {
        std::wsmatch device;
        // A name such as 101500_SN-1.txt gives the key SN-1; the six leading digits are checked
        // for form only.
        ASSERT_TRUE(std::regex_match(name, device, std::wregex(L"\\d{6}_(SN-\\d)\\.txt")));
        copies[device[1].str()] = ReadFileBytes(archive + day + L"\\" + name);
    }
    const auto onThePc = [](std::string lines) {
        // After the insertion CR stands at this position and LF at the next, so the step of 2
        // passes both; a step of 1 would find the same LF without end. For "ab\n" the position is
        // 2, then 4, and the search ends.
        for (size_t at = 0; (at = lines.find('\n', at)) != std::string::npos; at += 2)
            lines.insert(at, 1, '\r');
        return lines;
    };
    EXPECT_EQ(copies, (std::map<std::wstring, std::string>{{L"SN-1", onThePc(JournalLines(3))},
                                                           {L"SN-2", onThePc(JournalLines(2))}}));
}

TEST_F(FleetLink, StopEndsASlowUploadBetweenRecordsAndTheTerminalTakesNothingOver)
{
    // With one record per DATA request and 20 ms per reply, 2000 records need about 40 seconds, so
    // a stop at record 5 falls well inside the upload.
    WriteRecords(files.waresPath, 2000);
    TermSim& slow = Terminal("", L"--protocol 1 --reply-delay-ms 20");
    TickAll();
    FleetJob job = Job(FleetOperation::Upload);
    job.directories.Set(DirectoryKind::Wares);

    ASSERT_TRUE(fleet.Start(job));
    ASSERT_TRUE(slow.WaitForRequest("DATA 5;Ware 5;4605", 20000));
    fleet.Stop();
    ASSERT_EQ(::WaitForSingleObject(finished.Get(), 20000), WAIT_OBJECT_0);
    fleet.Wait();

    const FleetRow shown = fleet.Row(0);
    EXPECT_EQ(shown.state, RowState::Stopped);
    EXPECT_EQ(shown.resultCode, kStoppedByOperator);
    EXPECT_EQ(shown.resultText, L"Обмен остановлен оператором!");
    const std::vector<std::string> requests = slow.Requests();
    // The terminal gets CMD ROL and no CMD 003, and its wares file stays empty although records
    // had already been sent.
    EXPECT_THAT(requests, Contains("CMD ROL"));
    EXPECT_THAT(requests, Not(Contains("CMD 003")));
    EXPECT_TRUE(ReadFileBytes(slow.StateFile(L"wares.txt")).empty());
}

TEST_F(FleetLink, JournalsGoIntoFilesNamedAfterEachDeviceAndNothingIsCleared)
{
    TermSim& first = Terminal("device=SN-0001\n");
    TermSim& second = Terminal("device=..\\evil:1\n");
    // The delay lets the first terminal with this id claim the file; without it either row could
    // win and the expected results would depend on timing.
    TermSim& twin = Terminal("device=SN-0001\n", L"--reply-delay-ms 300");
    Terminal("device=SN-0009\n");
    WriteFileBytes(first.StateFile(L"journal.txt"), JournalLines(3));
    WriteFileBytes(second.StateFile(L"journal.txt"), JournalLines(2));
    WriteFileBytes(twin.StateFile(L"journal.txt"), JournalLines(1));
    // With overwriteJournal false these bytes must stay at the head of the file, with the new
    // lines added behind them.
    WriteFileBytes(files.dataFolder + L"journal_SN-0001.txt", "earlier\r\n");
    TickAll();
    FleetJob job = Job(FleetOperation::DownloadJournals);
    job.overwriteJournal = false;

    ASSERT_TRUE(Run(job));

    const std::wstring firstFile = files.dataFolder + L"journal_SN-0001.txt";
    // The backslash and the colon of the DeviceID ..\evil:1 each become an underscore, so the file
    // stays in the data folder.
    const std::wstring secondFile = files.dataFolder + L"journal_.._evil_1.txt";
    EXPECT_EQ(fleet.Row(0).resultCode, 0);
    EXPECT_EQ(fleet.Row(0).resultText, L"Журнал выгружен в " + firstFile + L"!");
    EXPECT_EQ(ReadFileBytes(firstFile), "earlier\r\n46000" "1;1;1;1;1;501;100;15.12.2026 10:00:00;\r\n"
                                        "460002;1;1;1;1;501;100;15.12.2026 10:00:00;\r\n"
                                        "460003;1;1;1;1;501;100;15.12.2026 10:00:00;\r\n");
    EXPECT_EQ(fleet.Row(1).resultCode, 0);
    EXPECT_EQ(ReadFileBytes(secondFile).size(), 2 * std::string("460001;1;1;1;1;501;100;15.12.2026 10:00:00;\r\n").size());
    // The slower twin of the same device id finds its file taken for the run.
    EXPECT_EQ(fleet.Row(2).resultCode, kJournalFileNotWritten);
    EXPECT_EQ(fleet.Row(2).resultText, L"Терминал с тем же DeviceID на порту " + first.PortText() +
                                           L" уже выгружает журнал в " + firstFile + L"!");
    EXPECT_EQ(fleet.Row(3).resultCode, 50);
    EXPECT_EQ(fleet.Row(3).resultText, L"Ошибка! В терминале нет данных!");
    for (TermSim* terminal : {&first, &second, &twin}) {
        EXPECT_THAT(terminal->Requests(), Not(Contains("CMD 001")));
        EXPECT_FALSE(ReadFileBytes(terminal->StateFile(L"journal.txt")).empty());
    }
}

TEST_F(FleetLink, StoppedJournalDownloadKeepsTheEarlierFileAndSendsNoAcknowledgement)
{
    TermSim& slow = Terminal("device=SN-0042\n", L"--protocol 1 --reply-delay-ms 10");
    WriteFileBytes(slow.StateFile(L"journal.txt"), JournalLines(3000));
    const std::wstring file = files.dataFolder + L"journal_SN-0042.txt";
    WriteFileBytes(file, "earlier\r\n");
    TickAll();

    ASSERT_TRUE(fleet.Start(Job(FleetOperation::DownloadJournals)));
    const ULONGLONG limit = ::GetTickCount64() + 20000;
    // Waits for 20 steps so that the stop comes after part of the journal has arrived. The time
    // limit ends the loop if the row gets stuck, and the check below then fails.
    while (fleet.Row(0).steps < 20 && ::GetTickCount64() < limit)
        ::Sleep(20);
    ASSERT_GE(fleet.Row(0).steps, 20);
    fleet.Stop();
    ASSERT_EQ(::WaitForSingleObject(finished.Get(), 20000), WAIT_OBJECT_0);
    fleet.Wait();

    EXPECT_EQ(fleet.Row(0).resultCode, kStoppedByOperator);
    EXPECT_EQ(fleet.Row(0).state, RowState::Stopped);
    // Lines received before the stop must not reach the earlier file, nor remain in a file whose
    // name starts with ~dl.
    EXPECT_EQ(ReadFileBytes(file), "earlier\r\n");
    EXPECT_THAT(testing_support::FilesIn(folder.Path()),
                Not(Contains(::testing::StartsWith(L"~dl"))));
    EXPECT_THAT(slow.Requests(), Not(Contains("CMD 004")));
}

}  // namespace
