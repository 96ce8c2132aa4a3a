// The simulator's upload, journal and maintenance commands, request by request.
#include "LinkClient.h"
#include "Programs.h"
#include "TempFolder.h"
#include "TermSim.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing_support::LinkClient;
using testing_support::ProgramFolder;
using testing_support::ProgramRun;
using testing_support::Quote;
using testing_support::ReadFileBytes;
using testing_support::RunProgram;
using testing_support::TempFolder;
using testing_support::TermSim;
using testing_support::WriteFileBytes;
using ::testing::HasSubstr;

// The tests keep no shared terminal: each starts its own simulator on this fixture's temporary
// folder, so nothing stored by one test is there for the next.
class ExchangeCommands : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no simulator starts on an
    // empty path.
    void SetUp() override { ASSERT_FALSE(folder.Path().empty()); }

    // "RECV" until the list's end line; the lines before it.
    static std::vector<std::string> ReceiveList(LinkClient& link)
    {
        std::vector<std::string> lines;
        // A refusal or a missing answer is stored like a list line, so without this bound a link
        // that stopped answering would keep the loop going for ever.
        for (int guard = 0; guard < 1000; ++guard) {
            const std::string reply = link.Ask("RECV");
            // The end line carries the single byte 4 as its text; a plain "LINE" does not end the
            // list and is returned as an entry.
            if (reply == "LINE \x04")
                return lines;
            lines.push_back(reply);
        }
        // ASSERT_ macros need a function returning void, so the failure is added by hand and the
        // lines read so far still go back to the caller.
        ADD_FAILURE() << "no end of the list";
        return lines;
    }

    TempFolder folder;
};

TEST_F(ExchangeCommands, RolDropsOnlyTheDirectoryInProgress)
{
    // One poll means one empty "LINE" after command 003 before the "LINE SYNC" appears.
    TermSim terminal(folder, "sync_polls=1\n");
    ASSERT_TRUE(terminal.Listening());
    LinkClient link(terminal);

    EXPECT_EQ(link.Ask("CMD", "002"), "OK");
    EXPECT_EQ(link.Ask("CMD", "121"), "OK");
    EXPECT_EQ(link.Ask("DATA", "1;Иванов;21"), "OK");
    EXPECT_EQ(link.Ask("END"), "OK");
    EXPECT_EQ(link.Ask("DATA", "stray"), "NO") << "no directory in progress";
    // This directory is still open when ROL arrives, as no END follows its record; 121 was closed
    // by its END and must outlive the ROL.
    EXPECT_EQ(link.Ask("CMD", "111"), "OK");
    EXPECT_EQ(link.Ask("DATA", "5;3;Отгрузка;1;29"), "OK");
    EXPECT_EQ(link.Ask("CMD", "ROL"), "OK");
    EXPECT_EQ(link.Ask("CMD", "003"), "OK");
    EXPECT_EQ(link.Ask("RECV"), "LINE");
    EXPECT_EQ(link.Ask("RECV"), "LINE SYNC");
    // The queue is empty again, so SYNC is announced once.
    EXPECT_EQ(link.Ask("RECV"), "LINE");

    EXPECT_EQ(ReadFileBytes(terminal.StateFile(L"employees.txt")), "1;Иванов;21\n");
    // Windows gives this value when the attributes cannot be read, here because the dropped
    // directory left no file.
    EXPECT_EQ(::GetFileAttributesW(terminal.StateFile(L"operations.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A data string of 200 characters counts as full, and the next one is appended to the same line; a
// shorter one ends the line.
TEST_F(ExchangeCommands, AFullDataStringIsContinuedByTheNext)
{
    TermSim terminal(folder, "sync_polls=0\n");
    ASSERT_TRUE(terminal.Listening());
    LinkClient link(terminal);
    std::string cyrillic200;
    for (int i = 0; i < 200; ++i)
        cyrillic200 += "Ж";

    link.Ask("CMD", "002");
    link.Ask("CMD", "1F1");
    // 200 letters Ж fill a string just as 200 letters a do, although UTF-8 stores them in 400
    // bytes.
    EXPECT_EQ(link.Ask("DATA", cyrillic200), "OK");
    EXPECT_EQ(link.Ask("DATA", "tail"), "OK");
    EXPECT_EQ(link.Ask("DATA", std::string(200, 'a')), "OK");
    // The empty string ends the line of 200 a; without it the b string would be joined to that
    // line.
    EXPECT_EQ(link.Ask("DATA", ""), "OK");
    // One character short of full, so this line ends by itself and "next" starts a new one.
    EXPECT_EQ(link.Ask("DATA", std::string(199, 'b')), "OK");
    EXPECT_EQ(link.Ask("DATA", "next"), "OK");
    link.Ask("END");
    link.Ask("CMD", "003");
    EXPECT_EQ(link.Ask("RECV"), "LINE SYNC");

    EXPECT_EQ(ReadFileBytes(terminal.StateFile(L"info.txt")),
              cyrillic200 + "tail\n" + std::string(200, 'a') + "\n" + std::string(199, 'b') + "\nnext\n");
}

// The record under test is sent second, after one that passes for each command in the table, so a
// refusal has to name record 2 and not merely the first one.
TEST_F(ExchangeCommands, RecordCheckRefusesWithCodeZeroAndTakesNothingOver)
{
    struct Case {
        const char* command;
        const char* record;
        bool sound;
    };
    // The unsound rows either lack a field or hold text where a number is needed: 111 passes with
    // five fields and fails with four, and "x;3;a;1;29" fails on its first field. For 151 the
    // first field may be text, as in "A-7".
    const Case cases[] = {
        {"111", "5;3;Отгрузка;1;29", true},  {"111", "5;3;Отгрузка;1", false}, {"111", "x;3;a;1;29", false},
        {"121", "1;Иванов;21", true},        {"121", "1;Иванов", false},       {"131", "12;Склад;22", true},
        {"141", "7;Накл;ком;23", true},      {"141", "7;Накл;23", false},      {"151", "A-7;Молоко;46", true},
        {"151", "A-7;Молоко", false},        {"161", "46;A-7;1;s", true},      {"161", "46;A-7;1", false},
        {"171", "7;A-7;10;1;hint", true},    {"171", "семь;A-7;10;1;h", false}, {"1F1", "anything", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.command) + " " + test.record);
        // A folder and simulator for each row keep a stored directory or a pending error from
        // reaching the next row.
        TempFolder own;
        TermSim terminal(own, "sync_polls=0\n");
        ASSERT_TRUE(terminal.Listening());
        LinkClient link(terminal);
        link.Ask("CMD", "002");
        link.Ask("CMD", test.command);
        // Six fields are more than some of these directories need, so surplus fields must be
        // accepted.
        link.Ask("DATA", "1;ok;first;line;5;6");
        link.Ask("DATA", test.record);
        link.Ask("END");
        link.Ask("CMD", "003");
        // DATA and END replies are not checked here because the verdict comes only after 003. For
        // the short 111 record it ends in "2 справочника 111".
        EXPECT_EQ(link.Ask("RECV"), test.sound ? std::string("LINE SYNC")
                                               : "LINE ERR;0;Неверная запись 2 справочника " +
                                                     std::string(test.command));
    }
}

TEST_F(ExchangeCommands, ClockTakesOnlyAFourteenDigitStamp)
{
    TermSim terminal(folder);
    ASSERT_TRUE(terminal.Listening());
    LinkClient link(terminal);
    link.Ask("CMD", "303");
    // Thirteen digits, one too few. The refusal leaves command 303 in force, so the later stamps
    // need no new CMD.
    EXPECT_EQ(link.Ask("DATA", "2024011510300"), "NO");
    // The length is right, but the last character is not a digit.
    EXPECT_EQ(link.Ask("DATA", "2024011510300x"), "NO");
    EXPECT_EQ(link.Ask("DATA", "20240115103000"), "OK");
    EXPECT_EQ(ReadFileBytes(terminal.StateFile(L"time.txt")), "20240115103000\n");
}

TEST_F(ExchangeCommands, JournalFiltersMatchTheirFieldAndSurviveTheConnection)
{
    TermSim terminal(folder, "ready=0;Терминал занят\n");
    ASSERT_TRUE(terminal.Listening());
    // Written after the start, so the simulator has to read the journal when a command asks for
    // it. The filters look at the first field (409), the third (401) and the seventh (408); the
    // last line is too short to have the latter two.
    WriteFileBytes(terminal.StateFile(L"journal.txt"),
                   "b1;1;05;1;12;7;A-7;t;\n"
                   "b2;1;5;2;12;7;A-7;t;\n"
                   "b1;1;6;1;13;8;Ж-1;t;x\n"
                   "short;1\n");
    {
        // The inner scope ends this connection before the next one opens, which shows that the
        // filters belong to the terminal and not to the link.
        LinkClient link(terminal);
        link.Ask("CMD", "998");
        EXPECT_EQ(link.Ask("RECV"), "LINE 0;Терминал занят");
        link.Ask("CMD", "401");
        EXPECT_EQ(link.Ask("DATA", "5"), "OK");
        link.Ask("CMD", "409");
        EXPECT_EQ(link.Ask("DATA", "b1"), "OK");
    }
    EXPECT_EQ(ReadFileBytes(terminal.StateFile(L"filters.txt")), "operation=5\nbarcode=b1\n");
    LinkClient link(terminal);
    link.Ask("CMD", "020");
    // Operation 5 matches the first two lines and barcode b1 the first and third, so both filters
    // together leave one. The operation is compared as a number.
    EXPECT_EQ(link.Ask("RECV"), "LINE 1") << "05 is operation 5";
    link.Ask("CMD", "031");
    // Command 031 puts "1;" before the record, while 021 below sends it as stored.
    EXPECT_THAT(ReceiveList(link), ::testing::ElementsAre("LINE 1;b1;1;05;1;12;7;A-7;t;"));

    // Without clearing, operation 5 would still apply and hide the Ж-1 line, whose operation is 6.
    link.Ask("CMD", "40R");
    link.Ask("CMD", "408");
    link.Ask("DATA", "Ж-1");
    link.Ask("CMD", "021");
    EXPECT_THAT(ReceiveList(link), ::testing::ElementsAre("LINE b1;1;6;1;13;8;Ж-1;t;x"));

    link.Ask("CMD", "40R");
    link.Ask("CMD", "020");
    // With no filter the line of two fields counts too.
    EXPECT_EQ(link.Ask("RECV"), "LINE 4");
    // This command empties the journal, so the count falls from 4 to 0.
    link.Ask("CMD", "001");
    link.Ask("CMD", "020");
    EXPECT_EQ(link.Ask("RECV"), "LINE 0");
}

TEST_F(ExchangeCommands, ShortJournalAnnouncesMoreThanItSends)
{
    TermSim terminal(folder, "journal_short=2\n");
    ASSERT_TRUE(terminal.Listening());
    WriteFileBytes(terminal.StateFile(L"journal.txt"), "a\nb\nc\n");
    LinkClient link(terminal);
    link.Ask("CMD", "020");
    EXPECT_EQ(link.Ask("RECV"), "LINE 3");
    link.Ask("CMD", "021");
    // Three lines are announced, but the last two are held back: 3 - 2 = 1, followed by a proper
    // end line.
    EXPECT_THAT(ReceiveList(link), ::testing::ElementsAre("LINE a"));
}

TEST_F(ExchangeCommands, RefusesTheNumberedRequestOfEachConnection)
{
    TermSim terminal(folder, "refuse_request=2\n");
    ASSERT_TRUE(terminal.Listening());
    // The second round shows that the request count starts again with each connection; within one,
    // the third request is answered as usual.
    for (int connection = 0; connection < 2; ++connection) {
        LinkClient link(terminal);
        EXPECT_EQ(link.Ask("PING"), "PONG");
        EXPECT_EQ(link.Ask("PING"), "NO refused by the scenario");
        EXPECT_EQ(link.Ask("PING"), "PONG");
    }
}

TEST_F(ExchangeCommands, BadScenarioValuesStopTheStart)
{
    for (const char* scenario : {"sync_polls=many\n", "journal_short=-1\n", "refuse_request=\n", "sync_reply=\\x\n"}) {
        SCOPED_TRACE(scenario);
        WriteFileBytes(folder.File(L"scenario.txt"), scenario);
        // Port 0 lets the system choose a free port, so a port in use cannot be the cause of the
        // exit. A simulator that accepted the value would go on serving, and the time limit turns
        // that into a failure.
        const ProgramRun run =
            RunProgram(ProgramFolder() + L"termsim.exe",
                       L"--listen tcp:127.0.0.1:0 --state " + Quote(folder.File(L"state")) + L" --scenario " +
                           Quote(folder.File(L"scenario.txt")),
                       30000);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 2u);
        EXPECT_THAT(run.errors, HasSubstr("line 1: bad value"));
    }
}

}  // namespace
