// Journal clearing, current selection and the info table download against the fake
// component.
#include "exchange/DirectoryUpload.h"
#include "exchange/ExchangeCodes.h"
#include "exchange/JournalExchange.h"
#include "exchange/MaintenanceCommands.h"

#include "ExchangeTestSupport.h"
#include "FullDisk.h"
#include "RandomInput.h"

#include <gmock/gmock.h>

#include <random>

namespace {

using exchange_tests::CallsWithTime;
using exchange_tests::Cp1251;
using exchange_tests::ExchangeTest;
using testing_support::FilesIn;
using testing_support::FakeTelecom;
using testing_support::ReadFileBytes;
using testing_support::ScopedTelecomFactory;
using testing_support::WriteFileBytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs ClearJournal, SetCurrentSelection and DownloadInfoTable against a scripted FakeTelecom and
// checks the returned code, the order of component calls, the messages shown and, for the table,
// the bytes left on disk. Replies and failures are scripted before the exchange runs. Tests with
// one conversation use the fixture's fake; loops put a local FakeTelecom in place through
// ScopedTelecomFactory and a local MessageBoxRecorder beside it, so calls and messages are counted
// from zero in each pass. The constant is the one-character reply, code 4, that ends an info
// table.
const std::wstring kEnd(1, L'\x0004');

class MaintenanceTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        // This override hides the base SetUp from the test framework, so the base part has to be
        // called here.
        ExchangeTest::SetUp();
        exchange.SetCaption(L"Dravlink");
        // With this observer failures reach MessageTexts(); a test of silence needs its own object
        // with SilentObserver.
        exchange.SetObserver(testing_support::ShownMessages());
    }
    CJournalExchange exchange;
};

// ClearJournal takes the short name USB and opens the device path \\.\WCEUSBSH001; the doubled
// backslashes below are only C++ escapes.
TEST_F(MaintenanceTest, ClearJournalSendsOneCommandOnTheTranslatedPort)
{
    EXPECT_EQ(ClearJournal(exchange, L"USB"), kExchangeSuccess);
    EXPECT_THAT(fake.Calls(),
                ElementsAre(L"OpenPort \\\\.\\WCEUSBSH001", L"WaitReady 3000", L"SendCommand 001", L"ClosePort"));
    EXPECT_THAT(MessageTexts(), IsEmpty());
    ExpectReleased();
}

TEST_F(MaintenanceTest, RejectedClearGivesFourAndShowsNothingWhenQuiet)
{
    // The failure is not used up by the first match: both ClearJournal calls below meet it, so
    // only their observers differ.
    fake.SetResult(L"SendCommand 001", 0);
    CDirectoryUpload quiet;  // any exchange object serves
    quiet.SetObserver(SilentObserver());
    EXPECT_EQ(ClearJournal(quiet, L"COM2"), kTerminalNotAnswering);
    EXPECT_THAT(MessageTexts(), IsEmpty());

    EXPECT_EQ(ClearJournal(exchange, L"COM2"), kTerminalNotAnswering);
    EXPECT_THAT(MessageTexts(), ElementsAre(L"Ошибка обмена! Терминал не отвечает!"));
    // A refused command must still release the port, so the close comes last.
    EXPECT_EQ(fake.Calls().back(), L"ClosePort");
}

TEST_F(MaintenanceTest, ConnectionFailuresUseTheCommonWording)
{
    // One setting fails the open for all three exchanges below, hence three equal messages.
    fake.SetResult(L"OpenPort", 0);
    EXPECT_EQ(ClearJournal(exchange, L"COM2"), kPortNotOpened);
    // An empty selection still opens the port, so a bad port is reported even when there is
    // nothing to send.
    EXPECT_EQ(SetCurrentSelection(exchange, L"COM2", SelectionSet()), kPortNotOpened);
    EXPECT_EQ(DownloadInfoTable(exchange, L"COM2", files.infoTablePath), kPortNotOpened);
    EXPECT_THAT(MessageTexts(), ElementsAre(L"Ошибка! Не могу открыть порт!", L"Ошибка! Не могу открыть порт!",
                                            L"Ошибка! Не могу открыть порт!"));
}

TEST_F(MaintenanceTest, SelectionSendsOnlyTheGivenValuesEachFollowedByAShortWait)
{
    SelectionSet addressOnly;
    // The first member says whether the value is sent, the second is the value itself.
    addressOnly.address = {true, 12};
    EXPECT_EQ(SetCurrentSelection(exchange, L"COM1", addressOnly), kExchangeSuccess);
    EXPECT_THAT(fake.Calls(), ElementsAre(L"OpenPort COM1", L"WaitReady 3000", L"SendCommand 885", L"SendData 12",
                                          L"WaitReady 1000", L"ClosePort"));

    // A new fake keeps the calls of the first selection out of the list compared below.
    FakeTelecom terminal;
    ScopedTelecomFactory use(terminal);
    // With no value given the exchange opens, waits for the terminal and closes, and that counts
    // as success.
    EXPECT_EQ(SetCurrentSelection(exchange, L"COM1", SelectionSet()), kExchangeSuccess);
    SelectionSet all;
    all.operation = {true, 7};
    // Zero is a real value here: the flag alone decides, so 0 and -2 are sent as they stand while
    // 99, with its flag off, leaves no trace, not even command 885.
    all.employee = {true, 0};
    all.address = {false, 99};
    all.document = {true, -2};
    EXPECT_EQ(SetCurrentSelection(exchange, L"COM1", all), kExchangeSuccess);
    EXPECT_THAT(terminal.Calls(),
                ElementsAre(L"OpenPort COM1", L"WaitReady 3000", L"ClosePort", L"OpenPort COM1", L"WaitReady 3000",
                            L"SendCommand 881", L"SendData 7", L"WaitReady 1000", L"SendCommand 883", L"SendData 0",
                            L"WaitReady 1000", L"SendCommand 887", L"SendData -2", L"WaitReady 1000", L"ClosePort"));
}

TEST_F(MaintenanceTest, SelectionFailsOnARefusedCommandOrAWaitButNotOnItsValue)
{
    SelectionSet two;
    two.operation = {true, 1};
    two.document = {true, 2};
    // The last column is the exact number of calls, closing included. A refused 881 gives open,
    // wait, command, close: 4. Occurrence 2 of WaitReady is the wait after the first value, since
    // the first is the one after opening: 6 calls, and 887 is never sent. A refused value changes
    // nothing, so both values go through: 2 + 3 + 3 + 1 = 9.
    const struct {
        const wchar_t* call;
        int occurrence;
        int code;
        size_t calls;
    } cases[] = {
        {L"SendCommand 881", 0, kTerminalNotAnswering, 4},
        {L"SendCommand 887", 0, kTerminalNotAnswering, 7},
        {L"WaitReady", 2, kTerminalNotAnswering, 6},
        {L"SendData 1", 0, kExchangeSuccess, 9},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(test.call)));
        FakeTelecom terminal;
        terminal.SetResult(test.call, 0, test.occurrence);
        ScopedTelecomFactory use(terminal);
        testing_support::MessageBoxRecorder shown;
        EXPECT_EQ(SetCurrentSelection(exchange, L"COM1", two), test.code);
        EXPECT_EQ(terminal.Calls().size(), test.calls);
        EXPECT_EQ(terminal.Calls().back(), L"ClosePort");
        // Success shows nothing and a failure shows exactly one message; the test against 0 relies
        // on kExchangeSuccess being 0.
        EXPECT_EQ(shown.Messages().size(), test.code == 0 ? 0u : 1u);
    }
}

TEST_F(MaintenanceTest, InfoTableLinesAreWrittenInWindows1251)
{
    // The empty reply is a line of its own and must not be taken for the end. The reply after kEnd
    // must stay unread: five are scripted, four Receive calls are expected.
    fake.RepliesAfter(L"SendCommand 1F2", {L"Склад №3", L"", L"tail", kEnd, L"after the end"});
    WriteFileBytes(files.infoTablePath, "old content that goes\r\n");

    EXPECT_EQ(DownloadInfoTable(exchange, L"COM1", files.infoTablePath), kExchangeSuccess);

    EXPECT_EQ(ReadFileBytes(files.infoTablePath), Cp1251(L"Склад №3") + "\r\n\r\ntail\r\n");
    // The time stamp differs from run to run, so CallsWithTime puts a fixed mark in its place
    // before the lists are compared.
    EXPECT_THAT(CallsWithTime(fake.Calls()),
                ElementsAre(L"OpenPort COM1", L"WaitReady 3000", L"SendCommand 303", L"SendData <time>",
                            L"SendCommand 1F2", L"Receive", L"Receive", L"Receive", L"Receive", L"ClosePort"));
}

TEST_F(MaintenanceTest, InfoTableThatStartsWithTheEndLeavesAnEmptyFile)
{
    // The end is recognised by the first character of the reply; the text behind it is dropped. An
    // empty table is a success, so it replaces the old content.
    fake.RepliesAfter(L"SendCommand 1F2", {kEnd + L"whatever"});
    WriteFileBytes(files.infoTablePath, "old");
    EXPECT_EQ(DownloadInfoTable(exchange, L"COM1", files.infoTablePath), kExchangeSuccess);
    EXPECT_EQ(ReadFileBytes(files.infoTablePath), "");
}

TEST_F(MaintenanceTest, InfoTableThatNeverEndsGivesFourAndLeavesTheEarlierFile)
{
    // No end is scripted, so the Receive after the only line fails. The line already received must
    // not reach the file.
    fake.RepliesAfter(L"SendCommand 1F2", {L"only line"});
    WriteFileBytes(files.infoTablePath, "old");

    EXPECT_EQ(DownloadInfoTable(exchange, L"COM1", files.infoTablePath), kTerminalNotAnswering);

    EXPECT_EQ(ReadFileBytes(files.infoTablePath), "old");
    EXPECT_THAT(MessageTexts(), ElementsAre(L"Ошибка обмена!"));
}

// A terminal that sends an info table without end: the download stops at the first line
// past 100,000 lines or 16 MiB, stores nothing and gives 4.
TEST_F(MaintenanceTest, InfoTableBeyondItsLimitsGivesFourAndLeavesTheEarlierFile)
{
    // Both rows script more lines than can be accepted and no end, so the limit stops the download
    // before the replies run out, which would give the shorter message. In the second row 16,743
    // lines of 1,002 bytes make 16,776,486 bytes; one more makes 16,777,488, above 16,777,216.
    const struct {
        const char* name;
        size_t lines;
        std::wstring line;
        size_t receivedLines;
    } cases[] = {
        {"lines", 100005, L"x", 100001},
        // 16,743 lines of 1,000 characters and their CR LF fit into 16 MiB, the next does not.
        {"bytes", 16800, std::wstring(1000, L'y'), 16744},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        WriteFileBytes(files.infoTablePath, "old");
        FakeTelecom terminal;
        terminal.RepliesAfter(L"SendCommand 1F2", std::vector<std::wstring>(test.lines, test.line));
        ScopedTelecomFactory use(terminal);
        testing_support::MessageBoxRecorder shown;

        EXPECT_EQ(DownloadInfoTable(exchange, L"COM1", files.infoTablePath), kTerminalNotAnswering);

        EXPECT_EQ(ReadFileBytes(files.infoTablePath), "old");
        // The folder listing shows that no temporary file stays beside the table.
        EXPECT_THAT(FilesIn(folder.Path()), ElementsAre(L"info.txt"));
        const std::vector<std::wstring>& calls = terminal.Calls();
        EXPECT_EQ(static_cast<size_t>(std::count(calls.begin(), calls.end(), L"Receive")), test.receivedLines);
        ASSERT_EQ(shown.Messages().size(), 1u);
        EXPECT_EQ(shown.Messages()[0].text, L"Ошибка обмена! Таблица информации длиннее допустимого!");
    }
}

TEST_F(MaintenanceTest, InfoTableAtItsLimitsIsWritten)
{
    std::vector<std::wstring> lines(100000, L"z");
    // The end reply is not counted as a line, so 100,000 lines plus the end are still within the
    // limit.
    lines.push_back(kEnd);
    fake.RepliesAfter(L"SendCommand 1F2", lines);
    EXPECT_EQ(DownloadInfoTable(exchange, L"COM1", files.infoTablePath), kExchangeSuccess);
    // Each line is one character and CR LF: 3 bytes times 100,000.
    EXPECT_EQ(ReadFileBytes(files.infoTablePath).size(), 300000u);
}

TEST_F(MaintenanceTest, InfoTableControlCharactersBecomeSpaces)
{
    // CR and LF become one space each, hence two spaces in the middle, and the 0x07 becomes the
    // trailing one. Left as they are, CR LF inside a reply would split one table line into two.
    fake.RepliesAfter(L"SendCommand 1F2", {L"Склад\r\n№3\x07", L"tail", kEnd});
    EXPECT_EQ(DownloadInfoTable(exchange, L"COM1", files.infoTablePath), kExchangeSuccess);
    EXPECT_EQ(ReadFileBytes(files.infoTablePath), Cp1251(L"Склад  №3 ") + "\r\ntail\r\n");
}

TEST_F(MaintenanceTest, InfoTableFailures)
{
    // All four failures give the same code, so only the message tells the steps apart. SendData is
    // named without its value because the time stamp varies. Occurrence 2 of Receive fails after
    // one line has arrived, which must leave no partial table.
    const struct {
        const wchar_t* call;
        int occurrence;
        int code;
        const wchar_t* message;
    } cases[] = {
        {L"SendCommand 303", 0, kTerminalNotAnswering, L"Ошибка обмена! Терминал не отвечает!"},
        {L"SendData", 0, kTerminalNotAnswering, L"Ошибка обмена! Терминал не отвечает на команду 303(2)!"},
        {L"SendCommand 1F2", 0, kTerminalNotAnswering, L"Ошибка обмена! Ошибка в отправлении команды 1F2!"},
        {L"Receive", 2, kTerminalNotAnswering, L"Ошибка обмена!"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(test.call)));
        WriteFileBytes(files.infoTablePath, "old");
        FakeTelecom terminal;
        terminal.RepliesAfter(L"SendCommand 1F2", {L"first", L"second", kEnd});
        terminal.SetResult(test.call, 0, test.occurrence);
        ScopedTelecomFactory use(terminal);
        testing_support::MessageBoxRecorder shown;

        EXPECT_EQ(DownloadInfoTable(exchange, L"COM1", files.infoTablePath), test.code);

        EXPECT_EQ(ReadFileBytes(files.infoTablePath), "old");
        EXPECT_THAT(FilesIn(folder.Path()), ElementsAre(L"info.txt"));
        EXPECT_EQ(terminal.Calls().back(), L"ClosePort");
        ASSERT_EQ(shown.Messages().size(), 1u);
        EXPECT_EQ(shown.Messages()[0].text, test.message);
    }

    // From here the fixture's own fake and recorder are in use again; the loop's local ones took
    // its calls and messages, so only this download is seen below.
    files.infoTablePath = folder.File(L"missing folder\\info.txt");
    EXPECT_EQ(DownloadInfoTable(exchange, L"COM1", files.infoTablePath), kInfoTableFileNotWritten);
    EXPECT_EQ(CallsWithTime(fake.Calls()).back(), L"ClosePort");
    // The file is tried before the table is requested: the port has been opened and is closed
    // again, but 1F2 is never sent.
    EXPECT_EQ(std::count(fake.Calls().begin(), fake.Calls().end(), L"SendCommand 1F2"), 0);
    EXPECT_THAT(MessageTexts(), ElementsAre(L"Не удается открыть файл таблицы информации на запись!"));
}

// A full disk: a short table fails at the move, a long one at a write; the earlier table
// stays and no temporary file is left.
TEST_F(MaintenanceTest, InfoTableOnAFullDiskGivesSixtyNineAndLeavesTheEarlierFile)
{
    testing_support::FullDisk disk;
    // Where such a disk cannot be set up the test is skipped, not failed.
    if (!disk.Available())
        GTEST_SKIP() << disk.Reason();
    files.infoTablePath = disk.File(L"info.txt");
    // The earlier table has to be written before the disk is filled, or there would be no room for
    // it.
    WriteFileBytes(files.infoTablePath, "old\r\n");
    ASSERT_TRUE(disk.Fill());
    // With CR LF a line takes 42 bytes, so the tables are 42 and 126,000 bytes long.
    for (const size_t lines : {1, 3000}) {
        SCOPED_TRACE(lines);
        FakeTelecom terminal;
        std::vector<std::wstring> table(lines, std::wstring(40, L'x'));
        table.push_back(kEnd);
        terminal.RepliesAfter(L"SendCommand 1F2", table);
        ScopedTelecomFactory use(terminal);
        testing_support::MessageBoxRecorder shown;

        EXPECT_EQ(DownloadInfoTable(exchange, L"COM1", files.infoTablePath), kInfoTableFileNotWritten);

        EXPECT_EQ(terminal.Calls().back(), L"ClosePort");
        ASSERT_EQ(shown.Messages().size(), 1u);
        EXPECT_EQ(shown.Messages()[0].text, L"Не удается открыть файл таблицы информации на запись!");
        EXPECT_EQ(ReadFileBytes(files.infoTablePath), "old\r\n");
        // The filler file is what occupies the disk; apart from it only the earlier table may
        // remain.
        EXPECT_THAT(FilesIn(disk.File(L"")), ElementsAre(L"filler", L"info.txt"));
    }
}

// An info table that fails part-way, at a line chosen at random, leaves the earlier one
// as it was and no temporary file.
TEST_F(MaintenanceTest, InfoTableFailureAtARandomLineLeavesTheEarlierFileByteForByte)
{
    std::mt19937 random(testing_support::RunSeed("MaintenanceTest.InfoTableFailureAtARandomLine"));
    // Mixed content with a blank line and no final line break, so that even a rewrite which only
    // tidied line ends would be noticed.
    const std::string earlier = Cp1251(L"Версия справочников: 11") + "\r\n\r\nno line break";
    for (const exchange_tests::ListFailureCase& failure : exchange_tests::kListFailures) {
        if (failure.failure == exchange_tests::ListFailure::EndsEarly)
            continue;  // the table announces no number of lines: an early end is its end
        for (int round = 0; round < 3; ++round) {
            const size_t count = 1 + random() % 2500;
            // The index runs from 0 to count - 1; with a count of 1 the very first line fails.
            const size_t failAt = random() % count;
            // The trace names the failure, line and length, so a failed random round can be
            // recognised from the log.
            SCOPED_TRACE(std::string(failure.name) + ", line " + std::to_string(failAt) + " of " +
                         std::to_string(count));
            WriteFileBytes(files.infoTablePath, earlier);
            FakeTelecom terminal;
            exchange_tests::FailListAt(terminal, L"SendCommand 1F2",
                                       std::vector<std::wstring>(count, L"Смена 2;" + std::wstring(30, L'x')),
                                       failAt, failure.failure, 0);
            ScopedTelecomFactory use(terminal);
            testing_support::MessageBoxRecorder shown;

            EXPECT_EQ(DownloadInfoTable(exchange, L"COM1", files.infoTablePath), kTerminalNotAnswering);

            EXPECT_EQ(ReadFileBytes(files.infoTablePath), earlier);
            EXPECT_THAT(FilesIn(folder.Path()), ElementsAre(L"info.txt"));
        }
    }
}

}  // namespace
