// The journal download and the journal filters against the fake component.
#include "exchange/ExchangeCodes.h"
#include "exchange/JournalExchange.h"
#include "exchange/ReplyList.h"
#include "exchange/TelecomConnection.h"

#include "ExchangeTestSupport.h"
#include "FullDisk.h"
#include "ProgressRecorder.h"
#include "RandomInput.h"

#include <gmock/gmock.h>

#include <random>

namespace {

using exchange_tests::CallsWithTime;
using exchange_tests::Cp1251;
using exchange_tests::ExchangeTest;
using testing_support::FilesIn;
using testing_support::FakeTelecom;
using testing_support::ProgressRecorder;
using testing_support::ReadFileBytes;
using testing_support::ScopedTelecomFactory;
using testing_support::WriteFileBytes;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// One received reply made of the single character U+0004 closes the list of lines. It is not a
// line of the journal: the tests leave it out of the announced count, and it never appears in the
// expected file.
const std::wstring kEnd(1, L'\x0004');

// The calls of a download without filters up to the request of the lines.
std::vector<std::wstring> Opening(const std::wstring& port = L"COM3")
{
    // The two Receive calls fetch the status after 998 and the line count after 020. A test that
    // needs something between the time and the count, such as the filters, can't use this list as
    // it stands, because 020 is already the eighth entry (index 7).
    return {L"OpenPort " + port,  L"WaitReady 3000",   L"SendCommand 998", L"Receive",
            L"SendCommand 999",   L"SendCommand 303",  L"SendData <time>", L"SendCommand 020",
            L"Receive"};
}

std::vector<std::wstring> Join(std::vector<std::wstring> first, const std::vector<std::wstring>& second)
{
    // The first list is taken by value, so the tail is added to a copy and the caller's list stays
    // as it was.
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class JournalExchangeTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, because the lines below already use members that this class
        // does not declare itself, such as fake and pauses.
        ExchangeTest::SetUp();
        journal.SetCaption(L"Dravlink");
        journal.SetObserver(testing_support::ShownMessages());
        // The waits are recorded instead of slept, so the tests run at full speed and can still
        // compare the exact pauses. The lambda holds this, which is fine as long as journal is a
        // member of the same fixture.
        journal.SetPause([this](unsigned long ms) { pauses.push_back(ms); });
        // A status of 1 before the semicolon means ready, so a test on the fixture's terminal gets
        // past the first check without any set-up of its own.
        fake.RepliesAfter(L"SendCommand 998", {L"1;Готов"});
        fake.RepliesAfter(L"SendCommand --s", {L"Pelvor;4.3.5.0"});
    }

    // The terminal announces count lines and sends these.
    void Journal(int count, const std::vector<std::wstring>& lines)
    {
        // The count and the lines are scripted separately, and the end line is added without being
        // counted. Journal(3, ...) with three lines therefore answers four Receive calls after the
        // line request.
        fake.RepliesAfter(L"SendCommand 020", {std::to_wstring(count)});
        fake.RepliesAfter(L"SendCommand 021", Join(lines, {kEnd}));
        // The same lines are offered after 031, so the helper serves both settings of the option
        // that chooses between 021 and 031.
        fake.RepliesAfter(L"SendCommand 031", Join(lines, {kEnd}));
    }

    // The path is read at the moment of the call, so a test that changes files.journalPath is then
    // checked against the new path.
    std::string JournalFile() const { return ReadFileBytes(files.journalPath); }
    // Nothing but the journal file is left in the folder.
    void ExpectOnlyTheJournalFile() const { EXPECT_THAT(FilesIn(folder.Path()), ElementsAre(L"p_journal.txt")); }

    // This object remembers that the terminal program was accepted. Tests that loop over several
    // terminals mostly build their own object in each round, so that nothing learned in one round
    // reaches the next.
    CJournalExchange journal;
    // A default set is inactive: a download with it asks for no version and sends no filter
    // command, not even the 40R that clears them. This is why Opening() contains none of these.
    FilterSet noFilters;
};

TEST_F(JournalExchangeTest, WritesEveryLineInWindows1251WithItsLineBreak)
{
    // The third line is empty on purpose. An empty reply inside the announced number is a line
    // like the others and must come out as a bare line break.
    Journal(3, {L"4600001;1;5;3;12;7;A-7;20240115103000;", L"Молоко;2", L""});
    ProgressRecorder progress;
    journal.SetObserver(progress);

    EXPECT_EQ(journal.DownloadJournal(L"COM3", files.journalPath, false, false, noFilters, true), kExchangeSuccess);

    // Four Receive calls follow 021: three lines and the end line. The acknowledgement 004 goes
    // out after the end line and before the port is closed.
    EXPECT_THAT(Calls(), ElementsAreArray(Join(Opening(), {L"SendCommand 021", L"Receive", L"Receive", L"Receive",
                                                           L"Receive", L"SendCommand 004", L"ClosePort"})));
    EXPECT_EQ(JournalFile(), "4600001;1;5;3;12;7;A-7;20240115103000;\r\n" + Cp1251(L"Молоко;2") + "\r\n\r\n");
    // The whole list is compared, so a pause that is added, dropped or moved in the download shows
    // up here.
    EXPECT_THAT(pauses, ElementsAre(200, 200, 400));
    // The announced count sets the range, then each stored line gives one step. The end line gives
    // none, so the steps add up to the range.
    EXPECT_THAT(progress.Messages(), ElementsAre(L"current 3", L"current step", L"current step", L"current step"));
    EXPECT_THAT(MessageTexts(), IsEmpty());
    ExpectReleased();
}

TEST_F(JournalExchangeTest, JournalIdentifierOptionAsksWith031AndUsbIsTranslated)
{
    Journal(1, {L"1;4600001;1"});
    EXPECT_EQ(journal.DownloadJournal(L"USB", files.journalPath, true, false, noFilters, true), kExchangeSuccess);
    // The port name USB is replaced by the device path before the port is opened, and nothing else
    // in the opening calls changes. One line and the end line make two Receive calls.
    EXPECT_THAT(Calls(), ElementsAreArray(Join(Opening(L"\\\\.\\WCEUSBSH001"),
                                               {L"SendCommand 031", L"Receive", L"Receive", L"SendCommand 004",
                                                L"ClosePort"})));
    EXPECT_EQ(JournalFile(), "1;4600001;1\r\n");
}

TEST_F(JournalExchangeTest, OverwriteTruncatesAndOtherwiseAppends)
{
    // The three cases are a file that ends with a line break, one that does not, and no file at
    // all, for which the empty string stands.
    const std::string earlierFiles[] = {"old\r\n", "old;1\r\n" + Cp1251(L"Молоко") + "\r\nno line break", ""};
    for (const std::string& earlier : earlierFiles) {
        for (const bool overwrite : {true, false}) {
            SCOPED_TRACE(::testing::PrintToString(earlier) + (overwrite ? " overwrite" : " append"));
            // A missing file has to be made by deleting, because the round before has left a
            // journal at the same path.
            const bool exists = !earlier.empty();
            if (exists)
                WriteFileBytes(files.journalPath, earlier);
            else
                ::DeleteFileW(files.journalPath.c_str());
            // Each round gets a new terminal, since the calls pile up in it. The order of
            // declaration matters: the exchange object is destroyed first, then the factory, and
            // the terminal they use last.
            FakeTelecom terminal;
            terminal.RepliesAfter(L"SendCommand 998", {L"1"});
            terminal.RepliesAfter(L"SendCommand 020", {L"1"});
            terminal.RepliesAfter(L"SendCommand 021", {L"new", kEnd});
            ScopedTelecomFactory use(terminal);
            CJournalExchange one;
            one.SetObserver(testing_support::ShownMessages());
            one.SetPause([](unsigned long) {});
            EXPECT_EQ(one.DownloadJournal(L"COM3", files.journalPath, false, false, noFilters, overwrite),
                      kExchangeSuccess);
            // Appending adds the new lines directly after the last byte. After "no line break" the
            // file goes on with "no line breaknew", as no separator is put in between. For the
            // missing file earlier is empty, so both modes give the same content.
            EXPECT_EQ(JournalFile(), overwrite ? "new\r\n" : earlier + "new\r\n");
            ExpectOnlyTheJournalFile();
        }
    }
}

TEST_F(JournalExchangeTest, CountOnlyWritesTheAnnouncedNumberWithoutLineBreak)
{
    for (const bool overwrite : {false, true}) {
        WriteFileBytes(files.journalPath, "5");
        FakeTelecom terminal;
        terminal.RepliesAfter(L"SendCommand 998", {L"1;"});
        terminal.RepliesAfter(L"SendCommand 020", {L"17"});
        ScopedTelecomFactory use(terminal);
        CJournalExchange one;
        one.SetObserver(testing_support::ShownMessages());
        one.SetPause([](unsigned long) {});

        EXPECT_EQ(one.DownloadJournal(L"COM3", files.journalPath, false, true, noFilters, overwrite), kExchangeSuccess);

        // The number is appended as bare digits: "5" followed by 17 becomes "517", and overwriting
        // leaves "17".
        EXPECT_EQ(JournalFile(), overwrite ? "17" : "517");
        ExpectOnlyTheJournalFile();
        // The lines stay on the terminal in this mode, so the exchange ends right after the count,
        // with neither a line request nor an acknowledgement.
        EXPECT_THAT(CallsWithTime(terminal.Calls()), ElementsAreArray(Join(Opening(), {L"ClosePort"})))
            << "no lines asked for, no 004";
    }
}

// The reply after 998 is split at semicolons: the first field is the status, the second is the
// text for the operator, and a further field is ignored.
struct ReadinessCase {
    std::wstring reply;
    bool ready;
    std::wstring shown;
};

TEST_F(JournalExchangeTest, ReadinessStatusOtherThanOneGivesFiftyFiveWithTheTerminalsText)
{
    // The status must be digits alone with the value 1, so "01" passes while "+1", " 1" and "1abc"
    // do not. 4294967297 is 2^32 + 1 and would turn into 1 if it were cut down to 32 bits, so it
    // checks that the range is respected.
    const ReadinessCase cases[] = {
        {L"0;Терминал занят", false, L"Терминал занят"},
        {L"2;Идёт сканирование;лишнее", false, L"Идёт сканирование"},
        {L"0", false, L""},
        {L"", false, L""},
        {L"занят", false, L""},
        {L"1", true, L""},
        {L"1;Готов;x", true, L""},
        {L"01;", true, L""},
        // Only a status written as a number counts.
        {L"1abc;Готов", false, L"Готов"},
        {L"+1;Готов", false, L"Готов"},
        {L" 1", false, L""},
        {L"4294967297;x", false, L"x"},
    };
    for (const ReadinessCase& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(test.reply));
        FakeTelecom terminal;
        terminal.RepliesAfter(L"SendCommand 998", {test.reply});
        terminal.RepliesAfter(L"SendCommand 020", {L"1"});
        terminal.RepliesAfter(L"SendCommand 021", {L"line", kEnd});
        ScopedTelecomFactory use(terminal);
        // The recorder is created anew in each round, so the count of messages below belongs to
        // this reply alone.
        testing_support::MessageBoxRecorder shown;
        CJournalExchange one;
        one.SetObserver(testing_support::ShownMessages());
        one.SetPause([](unsigned long) {});

        const int code = one.DownloadJournal(L"COM3", files.journalPath, false, false, noFilters, true);

        if (test.ready) {
            EXPECT_EQ(code, kExchangeSuccess);
            EXPECT_THAT(shown.Messages(), IsEmpty());
        } else {
            EXPECT_EQ(code, kTerminalNotReady);
            // A terminal that is not ready is left at once: the port is closed after the status
            // reply, and 999 and the time are not sent.
            EXPECT_THAT(terminal.Calls(), ElementsAre(L"OpenPort COM3", L"WaitReady 3000", L"SendCommand 998",
                                                      L"Receive", L"ClosePort"));
            // One message appears even when the terminal gave no text, and it is then empty.
            // ASSERT is used because the next lines read element 0, which must exist.
            ASSERT_EQ(shown.Messages().size(), 1u);
            EXPECT_EQ(shown.Messages()[0].text, test.shown);
            EXPECT_EQ(shown.Messages()[0].flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
        }
    }
}

TEST_F(JournalExchangeTest, EmptyJournalGivesFiftyAndLeavesTheFileAlone)
{
    Journal(0, {});
    WriteFileBytes(files.journalPath, "kept\r\n");

    // Overwriting is switched on here, so the test shows that a count of 0 ends the download
    // before the existing file is touched.
    EXPECT_EQ(journal.DownloadJournal(L"COM3", files.journalPath, false, false, noFilters, true), kJournalEmpty);

    EXPECT_EQ(JournalFile(), "kept\r\n");
    EXPECT_THAT(Calls(), ElementsAreArray(Join(Opening(), {L"ClosePort"})));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, L"Ошибка! В терминале нет данных!");
    EXPECT_EQ(messages.Messages()[0].flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));

    ::DeleteFileW(files.journalPath.c_str());
    // The second half runs the other combination: count only, appending, no file beforehand and a
    // silent observer. The file must not come into being, so a count of 0 is reported by the code
    // and not written as "0".
    FakeTelecom terminal;
    terminal.RepliesAfter(L"SendCommand 998", {L"1"});
    terminal.RepliesAfter(L"SendCommand 020", {L"0"});
    ScopedTelecomFactory use(terminal);
    CJournalExchange quiet;
    quiet.SetObserver(SilentObserver());
    quiet.SetPause([](unsigned long) {});
    EXPECT_EQ(quiet.DownloadJournal(L"COM3", files.journalPath, false, true, noFilters, false), kJournalEmpty);
    EXPECT_EQ(::GetFileAttributesW(files.journalPath.c_str()), INVALID_FILE_ATTRIBUTES) << "not created";
}

// An incomplete journal does not reach the file: the terminal still holds it whole.
TEST_F(JournalExchangeTest, FewerLinesThanAnnouncedGiveTwelveAndLeaveTheEarlierFile)
{
    // The observer decides only whether the operator sees a message. The code, the calls and the
    // untouched file must be the same in both rounds.
    for (const bool quiet : {false, true}) {
        WriteFileBytes(files.journalPath, "kept\r\n");
        FakeTelecom terminal;
        terminal.RepliesAfter(L"SendCommand 998", {L"1"});
        terminal.RepliesAfter(L"SendCommand 020", {L"5"});
        // Five lines are announced, but the end line arrives after three. The list is closed
        // properly and still too short, which is a different case from a terminal that falls
        // silent.
        terminal.RepliesAfter(L"SendCommand 021", {L"a", L"b", L"c", kEnd});
        ScopedTelecomFactory use(terminal);
        testing_support::MessageBoxRecorder shown;
        CJournalExchange one;
        one.SetObserver(testing_support::ShownMessages());
        if (quiet)
            one.SetObserver(SilentObserver());
        one.SetPause([](unsigned long) {});

        EXPECT_EQ(one.DownloadJournal(L"COM3", files.journalPath, false, false, noFilters, true), kJournalLinesMissing);

        EXPECT_EQ(JournalFile(), "kept\r\n");
        ExpectOnlyTheJournalFile();
        EXPECT_EQ(terminal.Calls().back(), L"ClosePort");
        // A short list is still acknowledged, since its end line has arrived. The terminal hears
        // 004 although the code reports missing lines and nothing is stored.
        EXPECT_EQ(terminal.Calls()[terminal.Calls().size() - 2], L"SendCommand 004");
        if (quiet) {
            EXPECT_THAT(shown.Messages(), IsEmpty());
        } else {
            ASSERT_EQ(shown.Messages().size(), 1u);
            EXPECT_EQ(shown.Messages()[0].text, L"Внимание! Ошибка обмена - выгружено штрихкодов меньше заявленного!");
        }
    }
}

TEST_F(JournalExchangeTest, CountThatIsNotANumberGivesFourAndWritesNothing)
{
    // The count must be digits alone and fit into an int. 2147483648 is one more than the largest
    // int, 2147483647. An empty reply must not pass for 0, which would be reported as an empty
    // journal.
    for (const wchar_t* count : {L"99999999999", L"-5", L"12abc", L"", L"abc", L" 5", L"+5", L"2147483648"}) {
        for (const bool countOnly : {true, false}) {
            SCOPED_TRACE(::testing::PrintToString(std::wstring(count)) + (countOnly ? " count only" : " journal"));
            WriteFileBytes(files.journalPath, "kept\r\n");
            FakeTelecom terminal;
            terminal.RepliesAfter(L"SendCommand 998", {L"1"});
            terminal.RepliesAfter(L"SendCommand 020", {count});
            terminal.RepliesAfter(L"SendCommand 021", {L"a", kEnd});
            ScopedTelecomFactory use(terminal);
            testing_support::MessageBoxRecorder shown;
            CJournalExchange one;
            one.SetObserver(testing_support::ShownMessages());
            one.SetPause([](unsigned long) {});

            EXPECT_EQ(one.DownloadJournal(L"COM3", files.journalPath, false, countOnly, noFilters, false),
                      kTerminalNotAnswering);

            EXPECT_EQ(JournalFile(), "kept\r\n");
            ExpectOnlyTheJournalFile();
            EXPECT_THAT(CallsWithTime(terminal.Calls()), ElementsAreArray(Join(Opening(), {L"ClosePort"})));
            // The text is the same as when the Receive for the count itself fails, so the operator
            // sees one kind of error for a missing and for an unreadable count.
            ASSERT_EQ(shown.Messages().size(), 1u);
            EXPECT_EQ(shown.Messages()[0].text, L"Ошибка обмена! Команда запроса кол-ва строк в журнале");
        }
    }
}

TEST_F(JournalExchangeTest, CountOnlyTakesTheLargestCountWrittenAsANumber)
{
    Journal(0, {});
    // This reply takes the place of the 0 that Journal(0, {}) has just set. The value is the upper
    // limit that still counts as a number; one more is refused in the test above.
    fake.RepliesAfter(L"SendCommand 020", {L"2147483647"});
    EXPECT_EQ(journal.DownloadJournal(L"COM3", files.journalPath, false, true, noFilters, true), kExchangeSuccess);
    EXPECT_EQ(JournalFile(), "2147483647");
}

// A terminal that goes on sending after the announced lines, without the end line: the
// download stops at the first line too many and stores nothing.
TEST_F(JournalExchangeTest, MoreLinesThanAnnouncedGiveTwelveAtTheFirstExtraLineAndLeaveTheEarlierFile)
{
    for (const bool overwrite : {true, false}) {
        SCOPED_TRACE(overwrite ? "overwrite" : "append");
        WriteFileBytes(files.journalPath, "kept\r\n");
        FakeTelecom terminal;
        terminal.RepliesAfter(L"SendCommand 998", {L"1"});
        terminal.RepliesAfter(L"SendCommand 020", {L"5"});
        // The terminal has 20000 lines ready and no end line. A download that waited for the end
        // would read on through all of them, so the limit has to come from the announced five.
        terminal.RepliesAfter(L"SendCommand 021", std::vector<std::wstring>(20000, std::wstring(140, L'7')));
        ScopedTelecomFactory use(terminal);
        testing_support::MessageBoxRecorder shown;
        CJournalExchange one;
        one.SetObserver(testing_support::ShownMessages());
        one.SetPause([](unsigned long) {});

        EXPECT_EQ(one.DownloadJournal(L"COM3", files.journalPath, false, false, noFilters, overwrite),
                  kJournalLinesMissing);

        EXPECT_EQ(JournalFile(), "kept\r\n");
        ExpectOnlyTheJournalFile();
        // Six Receive calls follow 021: the five announced lines and the first one too many. The
        // acknowledgement is still sent before the port is closed, as with a list that is too
        // short.
        EXPECT_THAT(CallsWithTime(terminal.Calls()),
                    ElementsAreArray(Join(Opening(), {L"SendCommand 021", L"Receive", L"Receive", L"Receive",
                                                      L"Receive", L"Receive", L"Receive", L"SendCommand 004",
                                                      L"ClosePort"})));
        ASSERT_EQ(shown.Messages().size(), 1u);
        EXPECT_EQ(shown.Messages()[0].text, L"Внимание! Ошибка обмена - выгружено штрихкодов больше заявленного!");
    }
}

// Control characters, line breaks among them, would make one received line several
// lines of the file.
TEST_F(JournalExchangeTest, ControlCharactersOfALineBecomeSpaces)
{
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows:
    // without the break the f would become part of the character. \x7F and \x85 check that control
    // characters above the space are replaced as well.
    Journal(2, {L"a\r\nb\nc\rd\te\x01" L"f\x7F" L"g\x85h", L"Молоко\x1B;2"});

    EXPECT_EQ(journal.DownloadJournal(L"COM3", files.journalPath, false, false, noFilters, true), kExchangeSuccess);

    // Each control character becomes one space and none is dropped or merged, so the pair \r\n
    // after the a gives two spaces. The only line breaks left are those written at the end of each
    // line.
    EXPECT_EQ(JournalFile(), "a  b c d e f g h\r\n" + Cp1251(L"Молоко ;2") + "\r\n");
}

TEST_F(JournalExchangeTest, JournalFileThatCannotBeOpenedGivesTen)
{
    Journal(2, {L"a", L"b"});
    // The folder in this path does not exist, so opening fails whatever the mode is.
    files.journalPath = folder.File(L"no such folder\\journal.txt");

    EXPECT_EQ(journal.DownloadJournal(L"COM3", files.journalPath, false, false, noFilters, true),
              kJournalFileNotWritten);

    // The file is opened after the count has come in and before the lines are asked for. A path
    // that can't be written therefore costs no transfer, and the terminal keeps its journal.
    EXPECT_THAT(Calls(), ElementsAreArray(Join(Opening(), {L"ClosePort"})));
    EXPECT_THAT(MessageTexts(), ElementsAre(L"Не могу открыть файл на запись журнала!"));
}

// A journal that does not reach the disk is not reported as received, receiving stops,
// the terminal is not told "004" (the lines must stay there), and the earlier file stays.
TEST_F(JournalExchangeTest, FullDiskGivesTenAndTheTerminalIsNotToldTheJournalArrived)
{
    testing_support::FullDisk disk;
    // The test needs a disk that it can fill. Where there is none it is skipped with the reason,
    // so a skipped run proves nothing about full disks.
    if (!disk.Available())
        GTEST_SKIP() << disk.Reason();
    files.journalPath = disk.File(L"p_journal.txt");
    const std::string earlier = "4601234567893;1;1;1;1;501;100;15.12.2026 09:00:00;\r\n";
    // The earlier file has to be written before the disk is filled, as there would be no room for
    // it afterwards. It is not written again between the rounds, so each round also checks that
    // the ones before it left it alone.
    WriteFileBytes(files.journalPath, earlier);
    ASSERT_TRUE(disk.Fill());
    const struct {
        const char* name;
        std::vector<std::wstring> lines;
        bool countOnly;
        bool failsOnTheWay;  // longer than what is held back before a write
    } cases[] = {
        {"a short journal", {L"a", L"b"}, false, false},
        {"a long journal", std::vector<std::wstring>(2000, L"4601234567893;1;1;1;1;501;100;15.12.2026 10:00:00;"), false,
         true},
        {"the count alone", {L"a", L"b"}, true, false},
    };
    for (const auto& test : cases) {
        for (const bool overwrite : {true, false}) {
            SCOPED_TRACE(std::string(test.name) + (overwrite ? " overwrite" : " append"));
            FakeTelecom terminal;
            terminal.RepliesAfter(L"SendCommand 998", {L"1"});
            terminal.RepliesAfter(L"SendCommand 020", {std::to_wstring(test.lines.size())});
            terminal.RepliesAfter(L"SendCommand 021", Join(test.lines, {kEnd}));
            ScopedTelecomFactory use(terminal);
            testing_support::MessageBoxRecorder shown;

            EXPECT_EQ(journal.DownloadJournal(L"COM3", files.journalPath, false, test.countOnly, noFilters, overwrite),
                      kJournalFileNotWritten);

            const std::vector<std::wstring>& calls = terminal.Calls();
            EXPECT_EQ(std::count(calls.begin(), calls.end(), L"SendCommand 004"), 0);
            EXPECT_EQ(calls.back(), L"ClosePort");
            if (test.failsOnTheWay) {
                // A complete run would make 2 + 2000 + 1 = 2003 Receive calls: status, count,
                // lines and end line. Staying below 2002 means that at least one line was never
                // fetched.
                EXPECT_LT(std::count(calls.begin(), calls.end(), L"Receive"), 2 + static_cast<long>(test.lines.size()))
                    << "receiving goes on after a failed write";
            }
            ASSERT_EQ(shown.Messages().size(), 1u);
            EXPECT_EQ(shown.Messages()[0].text, L"Не могу открыть файл на запись журнала!");
            EXPECT_EQ(ReadFileBytes(files.journalPath), earlier);
            // A temporary file left behind by the failed write would show up here as a third name.
            EXPECT_THAT(FilesIn(disk.File(L"")), ElementsAre(L"filler", L"p_journal.txt"));
        }
    }
}

TEST_F(JournalExchangeTest, LinesAreConvertedToWindows1251AndLongLinesAreWrittenWhole)
{
    // The line is 1505 characters long, which would expose a fixed buffer that cuts lines off or
    // splits them.
    const std::wstring longLine = L"Ш" + std::wstring(1500, L'ж') + L";end";
    Journal(3, {L"Штрихкод;Кол-во", longLine, L"Not in 1251: \x4E2D"});

    EXPECT_EQ(journal.DownloadJournal(L"COM3", files.journalPath, false, false, noFilters, true), kExchangeSuccess);

    // A character with no place in Windows-1251 is written as a question mark and does not make
    // the download fail.
    EXPECT_EQ(JournalFile(), Cp1251(L"Штрихкод;Кол-во") + "\r\n" + Cp1251(longLine) + "\r\nNot in 1251: ?\r\n");
}

TEST_F(JournalExchangeTest, TerminalThatStopsSendingBeforeTheEndLineGivesFourAndLeavesTheEarlierFile)
{
    fake.RepliesAfter(L"SendCommand 020", {L"3"});
    // The empty reply between a and b is a real line. An empty reply therefore can't be taken as a
    // failure by itself, and the download gives up only after a number of them.
    fake.RepliesAfter(L"SendCommand 021", {L"a", L"", L"b"});  // then nothing but empty replies
    WriteFileBytes(files.journalPath, "earlier\r\n");

    EXPECT_EQ(journal.DownloadJournal(L"COM3", files.journalPath, false, false, noFilters, true),
              kTerminalNotAnswering);

    EXPECT_EQ(JournalFile(), "earlier\r\n");
    ExpectOnlyTheJournalFile();
    const std::vector<std::wstring>& calls = fake.Calls();
    // Two Receive calls go to the status and the count, three to the lines, and kMaxEmptyReplies
    // to the silence after b. Although all three announced lines have arrived, the missing end
    // line makes the whole journal fail.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), L"Receive"), 2 + 3 + kMaxEmptyReplies);
    EXPECT_EQ(calls.back(), L"ClosePort");
    EXPECT_THAT(MessageTexts(), ElementsAre(L"Ошибка обмена! Команда построчное получение журнала"));
}

struct FailingStep {
    const wchar_t* call;
    // Counted from 1 for calls that occur more than once; 0 is used where the call occurs once in
    // the download.
    int occurrence;
    const wchar_t* message;
    size_t callsBeforeClose;  // calls made, the failing one included
};

TEST_F(JournalExchangeTest, EachStepThatFailsGivesFourWithItsMessage)
{
    // The call counts follow from Opening(): nine calls up to the line count, then 021 as the
    // tenth. The fourth Receive is the twelfth call, the one for the second line, because the
    // first two fetched the status and the count and the third fetched the first line. SendData
    // stands without its value, as the time sent differs from run to run.
    const FailingStep cases[] = {
        {L"SendCommand 998", 0, L"Ошибка обмена! Терминал не отвечает!", 3},
        {L"Receive", 1, L"Ошибка обмена! Команда 998", 4},
        {L"SendCommand 999", 0, L"Ошибка обмена! Терминал не отвечает!", 5},
        {L"SendCommand 303", 0, L"Ошибка обмена! Терминал не отвечает на команду 303!", 6},
        {L"SendData", 0, L"Ошибка обмена! Терминал не отвечает на команду 303(2)!", 7},
        {L"SendCommand 020", 0, L"Ошибка обмена! Ошибка отправлении команды 020!", 8},
        {L"Receive", 2, L"Ошибка обмена! Команда запроса кол-ва строк в журнале", 9},
        {L"SendCommand 021", 0, L"Ошибка обмена! Ошибка в отправлении команды 021!", 10},
        {L"Receive", 4, L"Ошибка обмена! Команда построчное получение журнала", 12},
    };
    for (const FailingStep& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(test.call)) + " #" + std::to_string(test.occurrence));
        WriteFileBytes(files.journalPath, "earlier\r\n");
        FakeTelecom terminal;
        terminal.RepliesAfter(L"SendCommand 998", {L"1"});
        terminal.RepliesAfter(L"SendCommand 020", {L"2"});
        terminal.RepliesAfter(L"SendCommand 021", {L"first", L"second", kEnd});
        terminal.SetResult(test.call, 0, test.occurrence);
        ScopedTelecomFactory use(terminal);
        testing_support::MessageBoxRecorder shown;
        CJournalExchange one;
        one.SetObserver(testing_support::ShownMessages());
        one.SetPause([](unsigned long) {});

        EXPECT_EQ(one.DownloadJournal(L"COM3", files.journalPath, false, false, noFilters, true),
                  kTerminalNotAnswering);

        // The one call added is ClosePort. Nothing else may follow the failing step, neither a
        // repeat nor an acknowledgement.
        ASSERT_EQ(terminal.Calls().size(), test.callsBeforeClose + 1);
        EXPECT_EQ(terminal.Calls().back(), L"ClosePort");
        ASSERT_EQ(shown.Messages().size(), 1u);
        EXPECT_EQ(shown.Messages()[0].text, test.message);
        // A broken exchange is shown with the error icon, while a terminal that is busy or has no
        // data gets the warning icon.
        EXPECT_EQ(shown.Messages()[0].flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
        EXPECT_EQ(JournalFile(), "earlier\r\n");
        ExpectOnlyTheJournalFile();
    }
}

// A download that fails part-way, at a line chosen at random, leaves the earlier file as
// it was, byte for byte, and nothing else in its folder; the terminal is not told the
// journal arrived, except after a short list, which it is told as before.
TEST_F(JournalExchangeTest, FailureAtARandomLineLeavesTheEarlierFileByteForByteAndNoTemporaryFile)
{
    std::mt19937 random(testing_support::RunSeed("JournalExchangeTest.FailureAtARandomLine"));
    // The old content holds bytes above 127 and ends without a line break, so a file that was
    // converted, completed or written again by lines would no longer be equal.
    const std::string earlier = "4600001;1;5;3;12;7;A-7;20240115103000;\r\n" + Cp1251(L"Молоко;2") + "\r\nno line break";
    for (const exchange_tests::ListFailureCase& failure : exchange_tests::kListFailures) {
        for (const bool overwrite : {true, false}) {
            for (int round = 0; round < 3; ++round) {
                // Up to about twice what is held back before a write, so lines have often
                // reached the temporary file when the failure comes.
                const size_t count = 1 + random() % 2500;
                // The position runs from 0 to count - 1, so at least one announced line is always
                // hit, and position 0 covers a failure before anything has been stored.
                const size_t failAt = random() % count;
                SCOPED_TRACE(std::string(failure.name) + (overwrite ? ", overwrite" : ", append") + ", line " +
                             std::to_string(failAt) + " of " + std::to_string(count));
                WriteFileBytes(files.journalPath, earlier);
                std::vector<std::wstring> lines;
                for (size_t i = 0; i < count; ++i)
                    lines.push_back(std::to_wstring(4600000000000 + i) + L";1;5;3;12;7;Молоко;20240115103000;");
                FakeTelecom terminal;
                terminal.RepliesAfter(L"SendCommand 998", {L"1"});
                terminal.RepliesAfter(L"SendCommand 020", {std::to_wstring(count)});
                exchange_tests::FailListAt(terminal, L"SendCommand 021", lines, failAt, failure.failure, 2);
                ScopedTelecomFactory use(terminal);
                testing_support::MessageBoxRecorder shown;
                CJournalExchange one;
                one.SetObserver(SilentObserver());
                one.SetPause([](unsigned long) {});

                const int code = one.DownloadJournal(L"COM3", files.journalPath, false, false, noFilters, overwrite);

                // A list that ends early still has its end line, so it gets its own code and one
                // 004. The other failures break the exchange itself and must leave the terminal
                // without an acknowledgement.
                const bool shortList = failure.failure == exchange_tests::ListFailure::EndsEarly;
                EXPECT_EQ(code, shortList ? int{kJournalLinesMissing} : int{kTerminalNotAnswering});
                EXPECT_EQ(JournalFile(), earlier);
                ExpectOnlyTheJournalFile();
                const std::vector<std::wstring>& calls = terminal.Calls();
                EXPECT_EQ(std::count(calls.begin(), calls.end(), L"SendCommand 004"), shortList ? 1 : 0);
            }
        }
    }
}

struct VersionCase {
    std::wstring reply;
    bool accepted;
};

TEST_F(JournalExchangeTest, FiltersNeedTheTerminalProgram435OrLater)
{
    const VersionCase cases[] = {
        {L"Pelvor;4.3.4", false}, {L"Pelvor;4.3.5", true},   {L"Pelvor;4.4", true},
        {L"Pelvor;5", true},      {L"Pelvor;4", false},      {L"Pelvor;4.2.9.9", false},
        {L"Pelvor;4.3.10", true}, {L"Pelvor;3.9.9", false},  {L"Pelvor", false},
        {L"", false},             {L"Pelvor;", false},       {L"Pelvor;4.3.5.0;x", true},
    };
    FilterSet wareOnly;
    // Setting a value is not enough, the set must also be active. The fields not given here lead
    // to no command, so 408 is the only filter sent.
    wareOnly.active = true;
    wareOnly.ware = L"A-7";
    for (const VersionCase& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(test.reply));
        FakeTelecom terminal;
        terminal.RepliesAfter(L"SendCommand 998", {L"1"});
        terminal.RepliesAfter(L"SendCommand --s", {test.reply});
        terminal.RepliesAfter(L"SendCommand 020", {L"1"});
        terminal.RepliesAfter(L"SendCommand 021", {L"x", kEnd});
        ScopedTelecomFactory use(terminal);
        testing_support::MessageBoxRecorder shown;
        CJournalExchange one;
        one.SetObserver(testing_support::ShownMessages());
        one.SetPause([](unsigned long) {});

        const int code = one.DownloadJournal(L"COM3", files.journalPath, false, false, wareOnly, true);

        const std::vector<std::wstring> calls = CallsWithTime(terminal.Calls());
        // The first seven calls are those of Opening(). The version is asked for after the time
        // and before the count, since the filters have to be in place when the terminal counts its
        // lines.
        const std::vector<std::wstring> head = {L"OpenPort COM3",  L"WaitReady 3000",  L"SendCommand 998",
                                                L"Receive",        L"SendCommand 999", L"SendCommand 303",
                                                L"SendData <time>", L"SendCommand --s", L"Receive"};
        if (test.accepted) {
            EXPECT_EQ(code, kExchangeSuccess);
            EXPECT_TRUE(one.VersionAccepted());
            // After the values the terminal gets up to 15000 to become ready again before it is
            // asked for the count. The filters are cleared with 40R once the lines are in, still
            // before the acknowledgement.
            EXPECT_THAT(calls, ElementsAreArray(Join(head, {L"SendCommand 408", L"SendData A-7", L"WaitReady 15000",
                                                            L"SendCommand 020", L"Receive", L"SendCommand 021",
                                                            L"Receive", L"Receive", L"SendCommand 40R",
                                                            L"SendCommand 004", L"ClosePort"})));
        } else {
            EXPECT_EQ(code, kTerminalProgramTooOld);
            EXPECT_FALSE(one.VersionAccepted());
            EXPECT_THAT(calls, ElementsAreArray(Join(head, {L"ClosePort"})));
            // The refusal is reported by its code alone. Nothing is shown, and as no filter was
            // set, 40R is not sent either.
            EXPECT_THAT(shown.Messages(), IsEmpty());
        }
    }
}

TEST_F(JournalExchangeTest, SendsEveryGivenFilterInOrderAndClearsThemAfterTheDownload)
{
    Journal(1, {L"x"});
    FilterSet all;
    all.active = true;
    all.operation = 5;
    // A negative number is a value like any other and is sent with its sign, so it can't serve as
    // a mark for a filter that was not given.
    all.employee = -7;
    all.address = 12;
    all.document = 3;
    all.ware = L"Молоко 1";
    all.barcode = L"4600001";

    EXPECT_EQ(journal.DownloadJournal(L"COM3", files.journalPath, false, false, all, true), kExchangeSuccess);

    const std::vector<std::wstring> calls = Calls();
    // The first seven calls, from opening the port to sending the time, are skipped because other
    // tests compare them. The numbers and texts each follow directly after the command of their
    // filter.
    EXPECT_THAT(std::vector<std::wstring>(calls.begin() + 7, calls.end()),
                ElementsAre(L"SendCommand --s", L"Receive", L"SendCommand 401", L"SendData 5", L"SendCommand 403",
                            L"SendData -7", L"SendCommand 405", L"SendData 12", L"SendCommand 407", L"SendData 3",
                            L"SendCommand 408", L"SendData Молоко 1", L"SendCommand 409", L"SendData 4600001",
                            L"WaitReady 15000", L"SendCommand 020", L"Receive", L"SendCommand 021", L"Receive",
                            L"Receive", L"SendCommand 40R", L"SendCommand 004", L"ClosePort"));
}

TEST_F(JournalExchangeTest, ActiveSetWithNothingGivenOnlyWaitsAndTheCountOnlyRunClearsToo)
{
    fake.RepliesAfter(L"SendCommand 020", {L"4"});
    FilterSet empty;
    // An active set without values still needs the version check and the long wait, though no
    // filter command goes out.
    empty.active = true;

    EXPECT_EQ(journal.DownloadJournal(L"COM3", files.journalPath, false, true, empty, true), kExchangeSuccess);

    const std::vector<std::wstring> calls = Calls();
    // Running for the count alone clears the filters with 40R too, so they don't stay on the
    // terminal for the next download. There is no 004, as no lines were fetched.
    EXPECT_THAT(std::vector<std::wstring>(calls.begin() + 7, calls.end()),
                ElementsAre(L"SendCommand --s", L"Receive", L"WaitReady 15000", L"SendCommand 020", L"Receive",
                            L"SendCommand 40R", L"ClosePort"));
    EXPECT_EQ(JournalFile(), "4");
}

TEST_F(JournalExchangeTest, VersionIsCheckedOncePerObjectAsLongAsItPasses)
{
    // Outside a download an inactive set means that the filters are to be cleared. It sends 40R
    // and needs the version check as well.
    FilterSet inactive;
    EXPECT_EQ(journal.SetJournalFilters(L"USB", inactive), kExchangeSuccess);
    EXPECT_EQ(journal.SetJournalFilters(L"USB", inactive), kExchangeSuccess);

    // Each call opens and closes the port for itself. The second one leaves out --s, because the
    // object remembers that the program was accepted.
    EXPECT_THAT(fake.Calls(), ElementsAre(L"OpenPort \\\\.\\WCEUSBSH001", L"WaitReady 3000", L"SendCommand --s",
                                          L"Receive", L"SendCommand 40R", L"ClosePort",
                                          L"OpenPort \\\\.\\WCEUSBSH001", L"WaitReady 3000", L"SendCommand 40R",
                                          L"ClosePort"));
    ExpectReleased();

    FakeTelecom old;
    old.RepliesAfter(L"SendCommand --s", {L"Pelvor;4.3.4"});
    ScopedTelecomFactory use(old);
    CJournalExchange tooOld;
    tooOld.SetObserver(testing_support::ShownMessages());
    EXPECT_EQ(tooOld.SetJournalFilters(L"COM1", inactive), kTerminalProgramTooOld);
    EXPECT_EQ(tooOld.SetJournalFilters(L"COM1", inactive), kTerminalProgramTooOld);
    // A refusal is not remembered, so a later call on the same object asks again and would notice
    // a terminal whose program has changed.
    EXPECT_EQ(std::count(old.Calls().begin(), old.Calls().end(), L"SendCommand --s"), 2) << "checked again";
    EXPECT_EQ(std::count(old.Calls().begin(), old.Calls().end(), L"SendCommand 40R"), 0);
}

struct FilterFailure {
    std::wstring call;
    const wchar_t* message;
};

TEST_F(JournalExchangeTest, FilterCommandOrValueNotTakenGivesFour)
{
    // Each filter can fail in two places, at its command and at its value, and each has its own
    // message. The last row is the command that clears the filters.
    const FilterFailure cases[] = {
        {L"SendCommand 401", L"Ошибка обмена! Команда фильтр по операции"},
        {L"SendData 5", L"Ошибка обмена! Терминал не отвечает на команду 401!"},
        {L"SendCommand 403", L"Ошибка обмена! Команда фильтр по исполнителю"},
        {L"SendData 6", L"Ошибка обмена! Терминал не отвечает на команду 403!"},
        {L"SendCommand 405", L"Ошибка обмена! Команда фильтр по адресу"},
        {L"SendData 7", L"Ошибка обмена! Терминал не отвечает на команду 405!"},
        {L"SendCommand 407", L"Ошибка обмена! Команда фильтр по документу"},
        {L"SendData 8", L"Ошибка обмена! Терминал не отвечает на команду 407!"},
        {L"SendCommand 408", L"Ошибка обмена! Команда фильтр по товару"},
        {L"SendData w", L"Ошибка обмена! Терминал не отвечает на команду 408!"},
        {L"SendCommand 409", L"Ошибка обмена! Команда фильтр по ш/к"},
        {L"SendData b", L"Ошибка обмена! Терминал не отвечает на команду 409!"},
        {L"SendCommand 40R", L"Ошибка обмена! Терминал не отвечает на команду 40R!"},
    };
    FilterSet all;
    all.active = true;
    // The six values all differ, so a call such as "SendData 7" names exactly one filter and the
    // failure hits the intended step.
    all.operation = 5;
    all.employee = 6;
    all.address = 7;
    all.document = 8;
    all.ware = L"w";
    all.barcode = L"b";
    for (const FilterFailure& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(test.call));
        FakeTelecom terminal;
        terminal.RepliesAfter(L"SendCommand --s", {L"Pelvor;4.3.5"});
        terminal.SetResult(test.call, 0);
        ScopedTelecomFactory use(terminal);
        testing_support::MessageBoxRecorder shown;
        CJournalExchange one;
        one.SetObserver(testing_support::ShownMessages());
        one.SetPause([](unsigned long) {});

        // 40R is not sent when active filters are being set, so its failure can be reached here
        // only with an inactive set.
        const bool clearing = test.call == L"SendCommand 40R";
        EXPECT_EQ(one.SetJournalFilters(L"COM1", clearing ? FilterSet() : all), kTerminalNotAnswering);

        // The failing call is followed by ClosePort alone. Filters accepted before it are not
        // cleared again.
        EXPECT_EQ(terminal.Calls()[terminal.Calls().size() - 2], test.call);
        EXPECT_EQ(terminal.Calls().back(), L"ClosePort");
        ASSERT_EQ(shown.Messages().size(), 1u);
        EXPECT_EQ(shown.Messages()[0].text, test.message);
    }
}

TEST_F(JournalExchangeTest, FilterFailureDuringTheDownloadEndsItWithThatCode)
{
    // Replaces the version from the set-up. 4.3 counts as 4.3.0 and is below 4.3.5.
    fake.RepliesAfter(L"SendCommand --s", {L"Pelvor;4.3"});
    FilterSet operation;
    operation.active = true;
    operation.operation = 9;

    EXPECT_EQ(journal.DownloadJournal(L"COM3", files.journalPath, false, false, operation, true),
              kTerminalProgramTooOld);
    EXPECT_EQ(fake.Calls().back(), L"ClosePort");
    // The filters come before the count, so their failure ends the download before any data is
    // asked for and before the file is created, although overwriting is on.
    EXPECT_EQ(std::count(fake.Calls().begin(), fake.Calls().end(), L"SendCommand 020"), 0);
    EXPECT_EQ(::GetFileAttributesW(files.journalPath.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace

// Asks the download to stop once this many lines have been stored.
class StopAfterLines : public ProgressRecorder {
public:
    explicit StopAfterLines(int lines) : m_lines(lines) {}
    // The exchange reports one step for each line it stores, so counting the steps counts the
    // lines.
    void CurrentStep() override { ++m_stored; }
    // Keeps only the text; the caption and the flags are dropped.
    void Message(const std::wstring& text, const std::wstring&, unsigned) override { texts.push_back(text); }
    // The comparison is >= so that the wish to stop stays in force however often and however late
    // it is asked for.
    bool StopRequested() const override { return m_stored >= m_lines; }

    std::vector<std::wstring> texts;

private:
    int m_lines;
    int m_stored = 0;
};

TEST_F(JournalExchangeTest, StoppedDownloadKeepsTheEarlierFileWholeAndSendsNoAcknowledgement)
{
    for (const bool overwrite : {true, false}) {
        WriteFileBytes(files.journalPath, "earlier\r\n");
        FakeTelecom terminal;
        terminal.RepliesAfter(L"SendCommand 998", {L"1"});
        terminal.RepliesAfter(L"SendCommand 020", {L"4"});
        terminal.RepliesAfter(L"SendCommand 021", {L"a", L"b", L"c", L"d", kEnd});
        ScopedTelecomFactory use(terminal);
        // Two of the four lines are let through, so the stop falls in the middle of the list with
        // some lines already taken in.
        StopAfterLines stopper(2);
        CJournalExchange one;
        one.SetObserver(stopper);
        one.SetPause([](unsigned long) {});

        EXPECT_EQ(one.DownloadJournal(L"COM3", files.journalPath, false, false, noFilters, overwrite),
                  kStoppedByOperator);

        EXPECT_EQ(JournalFile(), "earlier\r\n");
        ExpectOnlyTheJournalFile();
        // The stop takes effect after the third Receive. The port is then closed without fetching
        // the rest and without 004, so the terminal does not take the journal for delivered.
        EXPECT_THAT(CallsWithTime(terminal.Calls()),
                    ElementsAreArray(Join(Opening(), {L"SendCommand 021", L"Receive", L"Receive", L"Receive",
                                                      L"ClosePort"})));
        EXPECT_THAT(stopper.texts, ElementsAre(L"Обмен остановлен оператором!"));
        // After an early end the references taken on the terminal object must be given back too,
        // leaving the one it had before.
        EXPECT_EQ(terminal.References(), 1u);
    }
}

TEST_F(JournalExchangeTest, JournalPathOfItsOwnIsWrittenAndTheJournalPathIsLeftAlone)
{
    WriteFileBytes(files.journalPath, "other\r\n");
    Journal(1, {L"x"});
    // The path lies in the same folder as the usual journal, so mixing up the two would change the
    // other file, which is compared at the end.
    const std::wstring own = folder.Path() + L"\\journal_00000007.txt";

    EXPECT_EQ(journal.DownloadJournal(L"COM3", own, false, false, noFilters, true), kExchangeSuccess);

    EXPECT_EQ(ReadFileBytes(own), "x\r\n");
    EXPECT_EQ(JournalFile(), "other\r\n");
}
