// The terminal simulator as a program: its answers, its scenario, its state folder
// and its transcript, driven frame by frame over loopback.
#include "LinkClient.h"
#include "Programs.h"
#include "TempFolder.h"
#include "TermSim.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

namespace {

using testing_support::ProgramFolder;
using testing_support::ProgramRun;
using testing_support::Quote;
using testing_support::ReadFileBytes;
using testing_support::RunProgram;
using testing_support::TempFolder;
using testing_support::TermSim;
using testing_support::WriteFileBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// One connection to the simulator, request by request.
using Connection = testing_support::LinkClient;

// TermSimBadStart derives from this fixture too, so the folder must exist before either kind of
// test writes a scenario or starts a simulator.
class TermSimTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.Path().empty()); }
    TempFolder folder;
};

// A command is acknowledged at once and its result is queued; RECV takes one queued line at a time
// and gets a bare "LINE" when none is left.
TEST_F(TermSimTest, AnswersEveryRequestOfThisLinkVersion)
{
    TermSim terminal(folder);
    ASSERT_TRUE(terminal.Listening());
    Connection link(terminal);

    EXPECT_EQ(link.Ask("PING"), "PONG");
    EXPECT_EQ(link.Ask("RECV"), "LINE") << "nothing queued";
    EXPECT_EQ(link.Ask("CMD", "--s"), "OK");
    // Both commands are sent before the first RECV, so the two answers must come out in the order
    // of the commands.
    EXPECT_EQ(link.Ask("CMD", "--h"), "OK");
    EXPECT_EQ(link.Ask("RECV"), "LINE Pelvor;4.3.5.0");
    EXPECT_EQ(link.Ask("RECV"), "LINE WCE;T-100;00000001");
    EXPECT_EQ(link.Ask("RECV"), "LINE");
    // An unknown command is still acknowledged; only an unknown request word, as HELLO below, gets
    // NO.
    EXPECT_EQ(link.Ask("CMD", "no such command"), "OK");
    EXPECT_EQ(link.Ask("DATA", "any data"), "OK");
    EXPECT_EQ(link.Ask("END"), "OK");
    EXPECT_EQ(link.Ask("HELLO"), "NO unknown request");
    link.Close();
    // The simulator handles the BYE in its own time, so the test waits for it to be recorded.
    ASSERT_TRUE(terminal.WaitForRequest("BYE"));
}

TEST_F(TermSimTest, KeepsItsIdentityInTheStateFolder)
{
    {
        // The scenario mixes a comment, spaces around '=', and an empty line ending in CR LF,
        // which must all be tolerated. Keys it leaves out, hardware and device, get their default
        // values in the identity file.
        TermSim terminal(folder, "# a scenario\nprogram = Scan\nversion=4.3.5\n\r\nterminal=Т-100 Ж\n");
        ASSERT_TRUE(terminal.Listening());
        EXPECT_EQ(ReadFileBytes(terminal.StateFile(L"identity.txt")),
                  "program=Scan\nversion=4.3.5\nhardware=WCE\nterminal=Т-100 Ж\ndevice=00000001\n");
    }
    // Started again on the same folder without a scenario, it is still the same terminal.
    TermSim terminal(folder);
    // The first simulator has gone with its scope, so only the state folder can have carried the
    // identity over.
    ASSERT_TRUE(terminal.Listening());
    Connection link(terminal);
    EXPECT_EQ(link.Ask("CMD", "--s"), "OK");
    EXPECT_EQ(link.Ask("CMD", "--h"), "OK");
    EXPECT_EQ(link.Ask("RECV"), "LINE Scan;4.3.5");
    EXPECT_EQ(link.Ask("RECV"), "LINE WCE;Т-100 Ж;00000001");
}

TEST_F(TermSimTest, RefusesAndIgnoresWhatTheScenarioNames)
{
    // A pattern is a request word with optional data, and the data must match as a whole: "DATA
    // 12" refuses "12" but lets "123" through.
    TermSim terminal(folder, "refuse=CMD 111\nrefuse=DATA 12\nrefuse=END\nsilent=CMD --s\n");
    ASSERT_TRUE(terminal.Listening());
    Connection link(terminal);

    EXPECT_EQ(link.Ask("CMD", "111"), "NO refused by the scenario");
    EXPECT_EQ(link.Ask("CMD", "121"), "OK");
    EXPECT_EQ(link.Ask("DATA", "12"), "NO refused by the scenario");
    EXPECT_EQ(link.Ask("DATA", "123"), "OK");
    EXPECT_EQ(link.Ask("END"), "NO refused by the scenario");
    // The wait is cut to 300 ms because no answer is expected; the check after it tells silence
    // from a dropped link.
    EXPECT_EQ(link.Ask("CMD", "--s", 300), "none");
    EXPECT_TRUE(link.IsOpen());
    // Had the command been carried out in silence, its identity line would be waiting here.
    EXPECT_EQ(link.Ask("RECV"), "LINE") << "an ignored command does nothing";
}

TEST_F(TermSimTest, DropsTheLinkAfterTheNamedFrameAndServesTheNextConnection)
{
    // The count is of frames from the PC: PING is 1, CMD 2 and RECV 3, and the third is left
    // unanswered.
    TermSim terminal(folder, "drop_after=3\n");
    ASSERT_TRUE(terminal.Listening());
    {
        Connection link(terminal);
        EXPECT_EQ(link.Ask("PING"), "PONG");
        // This queues an identity line, which the last check of the test relies on.
        EXPECT_EQ(link.Ask("CMD", "--s"), "OK");
        const ULONGLONG start = ::GetTickCount64();
        EXPECT_EQ(link.Ask("RECV"), "none");
        // An early return shows that the closed link ended the wait; running into a time-out would
        // also give "none".
        EXPECT_LT(::GetTickCount64() - start, 2000u);
        EXPECT_FALSE(link.IsOpen());
    }
    // Only two frames are sent here, so this connection stays below the limit of three.
    Connection next(terminal);
    EXPECT_EQ(next.Ask("PING"), "PONG");
    EXPECT_EQ(next.Ask("RECV"), "LINE") << "the queue of the dropped connection is gone";
}

TEST_F(TermSimTest, ServesOneConnectionAtATime)
{
    TermSim terminal(folder);
    ASSERT_TRUE(terminal.Listening());
    Connection first(terminal);
    EXPECT_EQ(first.Ask("PING"), "PONG");
    // The connection is made although the simulator is still busy with the first; only its
    // requests have to wait.
    Connection second(terminal);
    EXPECT_EQ(second.Ask("PING", "", 300), "none") << "waits while the first is served";
    // Ending the first connection is what lets the simulator turn to the second.
    first.Close();
    // The waiting PING is answered now; its late PONG is dropped.
    EXPECT_EQ(second.Ask("PING"), "PONG");
}

TEST_F(TermSimTest, TranscriptHasOneTimedLinePerFrameInBothDirections)
{
    TermSim terminal(folder);
    ASSERT_TRUE(terminal.Listening());
    Connection link(terminal);
    link.Ask("PING");
    // A backslash and a line break in the data have to be escaped in the transcript, or the frame
    // would spread over two lines.
    link.Ask("CMD", "a\\b\nc");
    link.Close();
    // Without this wait the transcript could be read before its BYE line is written.
    ASSERT_TRUE(terminal.WaitForRequest("BYE"));

    // A response carries the number of the request it answers, so "T 2" belongs to "PC 2"; BYE
    // gets no response.
    EXPECT_THAT(terminal.Transcript(),
                ElementsAre("PC 1 PING", "T 1 PONG", "PC 2 CMD a\\\\b\\nc", "T 2 OK", "PC 3 BYE"));
    // The raw file is read as well because the entries compared above come without their time.
    const std::string text = ReadFileBytes(folder.File(L"transcript.txt"));
    const std::regex line("\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d (PC|T) \\d+ [A-Z]+( .*)?");
    std::size_t lines = 0;
    // Only text closed by a line break is counted, so the total of 5 also shows that the last line
    // was completed.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, ++lines)
        EXPECT_TRUE(std::regex_match(text.substr(start, end - start), line)) << text.substr(start, end - start);
    EXPECT_EQ(lines, 5u);
}

// Reply lines of a journal list as a PC of the given link protocol gets them; on a
// version 3 link all after PONG 3 is compressed both ways.
TEST_F(TermSimTest, AnswersListLinesWithMoreOnlyOnAVersionTwoOrThreeLink)
{
    // The link runs at the lower of what the PC asks for and what --protocol allows: 3 asked with
    // 2 allowed gives "PONG 2". A PING without a number counts as version 1, and without the
    // option the simulator goes up to 3. The number after MORE tells how many replies are still to
    // come: 2 after the first record, the second record and the end line.
    const struct {
        const wchar_t* options;
        const char* ping;
        const char* pong;
        std::vector<std::string> list;
    } cases[] = {
        {L"", "2", "PONG 2", {"MORE 2 4600001;1", "MORE 1 4600002;2", "LINE \x04"}},
        {L"", "", "PONG", {"LINE 4600001;1", "LINE 4600002;2", "LINE \x04"}},
        {L"--protocol 1", "2", "PONG", {"LINE 4600001;1", "LINE 4600002;2", "LINE \x04"}},
        {L"", "3", "PONG 3", {"MORE 2 4600001;1", "MORE 1 4600002;2", "LINE \x04"}},
        {L"--protocol 3", "3", "PONG 3", {"MORE 2 4600001;1", "MORE 1 4600002;2", "LINE \x04"}},
        {L"--protocol 3", "2", "PONG 2", {"MORE 2 4600001;1", "MORE 1 4600002;2", "LINE \x04"}},
        {L"--protocol 2", "3", "PONG 2", {"MORE 2 4600001;1", "MORE 1 4600002;2", "LINE \x04"}},
        {L"--protocol 1", "3", "PONG", {"LINE 4600001;1", "LINE 4600002;2", "LINE \x04"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.options)) + " PING " + c.ping);
        // Each case needs a simulator with its own options, and a fresh folder keeps the journals
        // apart.
        TempFolder caseFolder;
        TermSim terminal(caseFolder, std::string(), c.options);
        ASSERT_TRUE(terminal.Listening());
        WriteFileBytes(terminal.StateFile(L"journal.txt"), "4600001;1\n4600002;2\n");
        Connection link(terminal);
        EXPECT_EQ(link.Ask("PING", c.ping), c.pong);
        // A PING without a number must not set the agreed version back to 1.
        EXPECT_EQ(link.Ask("PING"), c.pong) << "every PING of the link says so";
        EXPECT_EQ(link.Ask("CMD", "021"), "OK");
        for (const std::string& expected : c.list)
            EXPECT_EQ(link.Ask("RECV"), expected);
        // Nothing is left behind the end line.
        EXPECT_EQ(link.Ask("RECV"), "LINE");
    }
}

TEST_F(TermSimTest, ReplyDelayHoldsBackNoLaterRequest)
{
    TermSim terminal(folder, std::string(), L"--reply-delay-ms 300");
    ASSERT_TRUE(terminal.Listening());
    // The session is used directly because the test client waits for each answer before it sends
    // again, which would hide whether the delays overlap.
    CLinkSession session(CTcpTransport::Connect("127.0.0.1", std::to_string(terminal.Port()), 5000));
    LinkFrame response;
    // The version is settled before the clock starts, so this delayed answer does not count.
    ASSERT_TRUE(session.Request("PING", "2", 5000, response));

    const ULONGLONG start = ::GetTickCount64();
    // All ten requests go out before any answer is read. With overlapping delays they finish after
    // about 300 ms; one after another they would need 10 * 300 = 3000 ms.
    for (int i = 1; i <= 10; ++i)
        ASSERT_TRUE(session.Send("DATA", std::to_string(i), 1000));
    for (int i = 1; i <= 10; ++i) {
        ASSERT_TRUE(session.ReadResponse(5000, response)) << i;
        EXPECT_EQ(response.verb, "OK");
    }
    const ULONGLONG elapsed = ::GetTickCount64() - start;
    // The bound is 10 ms under the delay because the tick counter moves in coarse steps.
    EXPECT_GE(elapsed, 290u) << "each response waits its delay";
    EXPECT_LT(elapsed, 1500u) << "ten delays would take 3 s";
}

// One start of the simulator that must fail, with the text expected on its error output.
struct BadStartCase {
    const char* name;
    std::wstring arguments;  // "STATE" and "SCENARIO" stand for paths in the test folder
    std::string scenario;
    std::string message;
};

// The fixture brings the temporary folder and the second base the case.
class TermSimBadStart : public TermSimTest, public ::testing::WithParamInterface<BadStartCase> {};

TEST_P(TermSimBadStart, ExitsWithTwoAndSaysWhy)
{
    const BadStartCase& c = GetParam();
    // Written for each case, even where the arguments do not mention it; an unnamed file has no
    // effect.
    WriteFileBytes(folder.File(L"scenario.txt"), c.scenario);
    std::wstring arguments = c.arguments;
    // The real paths exist only at run time, so the table uses marks. The search respects case,
    // which leaves the option names --state and --scenario alone, and replaces the first
    // occurrence only.
    for (const auto& [name, path] : {std::pair{std::wstring(L"STATE"), folder.File(L"state")},
                                     std::pair{std::wstring(L"SCENARIO"), folder.File(L"scenario.txt")}}) {
        const std::size_t at = arguments.find(name);
        if (at != std::wstring::npos)
            arguments.replace(at, name.size(), Quote(path));
    }

    // The limit matters when a bad start is accepted: the simulator would then serve on and never
    // exit.
    const ProgramRun run = RunProgram(ProgramFolder() + L"termsim.exe", arguments, 30000);

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_EQ(run.output, "") << "no port line";
    EXPECT_THAT(run.errors, HasSubstr(c.message));
}

// The option cases need no scenario and name the option in their message; the scenario cases name
// the line, such as 2 for "colour=red" after a good first line. The lambda turns the case name
// into the test name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Starts, TermSimBadStart,
    ::testing::Values(
        BadStartCase{"NoState", L"--listen tcp:127.0.0.1:0", "", "--listen and --state are required"},
        BadStartCase{"BadListen", L"--listen 127.0.0.1:0 --state STATE", "", "bad --listen value"},
        BadStartCase{"UnknownOption", L"--listen tcp:127.0.0.1:0 --state STATE --colour red", "",
                     "unknown option --colour"},
        BadStartCase{"MissingValue", L"--listen tcp:127.0.0.1:0 --state", "", "missing value after --state"},
        BadStartCase{"UnknownKey", L"--listen tcp:127.0.0.1:0 --state STATE --scenario SCENARIO",
                     "program=Scan\ncolour=red\n", "line 2: unknown key \"colour\""},
        BadStartCase{"BadPattern", L"--listen tcp:127.0.0.1:0 --state STATE --scenario SCENARIO", "refuse=cmd 1\n",
                     "line 1: bad value"},
        BadStartCase{"BadCount", L"--listen tcp:127.0.0.1:0 --state STATE --scenario SCENARIO", "drop_after=x\n",
                     "line 1: bad value"},
        BadStartCase{"BadProtocol", L"--listen tcp:127.0.0.1:0 --state STATE --protocol 4", "",
                     "bad --protocol value 4"},
        BadStartCase{"BadReplyDelay", L"--listen tcp:127.0.0.1:0 --state STATE --reply-delay-ms 1x", "",
                     "bad --reply-delay-ms value 1x"},
        BadStartCase{"NoEquals", L"--listen tcp:127.0.0.1:0 --state STATE --scenario SCENARIO", "silent PING\n",
                     "line 1: no '='"}),
    [](const ::testing::TestParamInfo<BadStartCase>& info) { return std::string(info.param.name); });

}  // namespace
