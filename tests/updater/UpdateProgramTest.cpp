// The simulated terminal's switch into its update program and the update program
// itself, driven frame by frame over loopback.
#include "LinkClient.h"
#include "Programs.h"
#include "TempFolder.h"
#include "TermSim.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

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

// The second reply of every answer and status.
const std::string kListEnd = "LINE \x04";

// One connection to the update program, with the steps of its file sessions.
class Connection : public testing_support::LinkClient {
public:
    using LinkClient::LinkClient;

    // "BEG", its text and the end of data.
    void OpenSession()
    {
        // An ASSERT leaves only this helper, not the test that called it, so a refused step is
        // reported here and the test goes on with its own steps.
        ASSERT_EQ(Ask("CMD", "BEG"), "OK");
        ASSERT_EQ(Ask("DATA", "Идет обновление"), "OK");
        ASSERT_EQ(Ask("END"), "OK");
    }

    // "SND" with its announcement; gives the answer.
    std::string Announce(const std::string& announcement)
    {
        // The steps stop at the first refusal, so no announcement text goes out after a refused
        // "SND".
        if (Ask("CMD", "SND") != "OK" || Ask("DATA", announcement) != "OK" || Ask("END") != "OK")
            return "not announced";
        // Both replies are taken before returning, otherwise the second one would be read as the
        // answer to the next step.
        const std::string answer = Ask("RECV");
        const std::string second = Ask("RECV");
        // A second reply other than kListEnd is joined to the answer, so that a comparison with
        // plain "LINE OK" fails and shows both.
        return second == kListEnd ? answer : answer + " / " + second;
    }

    // Every reply queued now.
    std::vector<std::string> Replies()
    {
        std::vector<std::string> replies;
        // A bare "LINE" means that the queue is empty. kListEnd has a blank and \x04 after it, so
        // it does not end the loop and is kept in the list.
        for (std::string reply; (reply = Ask("RECV")) != "LINE";)
            replies.push_back(reply);
        return replies;
    }
};

// Every file below a folder, as paths relative to it with '/' between the parts.
std::vector<std::string> FilesBelow(const std::wstring& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(folder))) {
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), std::filesystem::path(folder)).generic_u8string());
    }
    // The directory iterator gives no fixed order, and the tests compare the list with
    // ElementsAre, which does depend on order.
    std::sort(files.begin(), files.end());
    return files;
}

class UpdateProgram : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.Path().empty()); }
    TempFolder folder;
};

TEST_F(UpdateProgram, UpdRestartsTheTerminalWhichRefusesConnectionsForTheRestartTime)
{
    TermSim terminal(folder, "restart_ms=1500\n");
    ASSERT_TRUE(terminal.Listening());
    Connection link(terminal);
    EXPECT_EQ(link.Ask("CMD", "CFG"), "OK");
    EXPECT_EQ(link.Ask("RECV"), kListEnd) << "one reply";
    EXPECT_EQ(link.Ask("CMD", "UPD"), "OK");
    // Taken after the answer to "UPD", so the time measured from here can come out a little under
    // the 1500 ms of the scenario; the lower limit below is therefore 1450.
    const ULONGLONG restart = ::GetTickCount64();
    EXPECT_EQ(link.Ask("PING"), "none");
    EXPECT_FALSE(link.IsOpen()) << "the terminal closed its end";

    // Refused at once, as by a terminal that is away, not left waiting for the time limit.
    const ULONGLONG attempt = ::GetTickCount64();
    EXPECT_FALSE(Connection(terminal, 3000).IsOpen());
    // Well below the 3000 given to the connection, so an attempt that waited for its limit would
    // fail here.
    EXPECT_LT(::GetTickCount64() - attempt, 1000u);

    // 0 stands for "not back yet" and is tested after the loop.
    ULONGLONG back = 0;
    while (::GetTickCount64() - restart < 10000) {
        // The temporary connection is gone at the end of the condition, so the probe does not
        // overlap the connection made for the further questions.
        if (Connection(terminal, 3000).IsOpen()) {
            back = ::GetTickCount64();
            break;
        }
        ::Sleep(50);
    }
    ASSERT_NE(back, 0u) << "not back after 10 s";
    EXPECT_GE(back - restart, 1450u);
    EXPECT_LT(back - restart, 4000u);

    Connection updater(terminal);
    EXPECT_EQ(updater.Ask("PING"), "PONG");
    // The program has changed over the restart: "--s" now names the update program, with the name
    // and version used when the scenario sets neither.
    EXPECT_EQ(updater.Ask("CMD", "--s"), "OK");
    EXPECT_EQ(updater.Ask("RECV"), "LINE DRAVPUSH_MOB;1.0");
}

TEST_F(UpdateProgram, SavesTheDecodedFileAtItsTerminalPathAndReportsTheSaving)
{
    // Two saving waits give two "WAIT" statuses and then "DONE". With the second reply of each,
    // that is 6 replies for every saved file.
    TermSim terminal(folder, "start_program=update\nsaving_waits=2\nupdate_program=UPD2\nupdate_version=2.5\n");
    ASSERT_TRUE(terminal.Listening());
    Connection link(terminal);
    EXPECT_EQ(link.Ask("CMD", "--s"), "OK");
    EXPECT_EQ(link.Ask("RECV"), "LINE UPD2;2.5");
    link.OpenSession();

    // The path itself holds a ';' and a '/'. Only the last ';' parts it from the chunk count 2,
    // and the '/' counts as a folder separator, as the saved path below shows.
    EXPECT_EQ(link.Announce("\\Application\\Папка/data;1.bin;2"), "LINE OK") << "split at the last ';'";
    // Two hex digits make one byte: 200 times 'F' are 100 bytes of 0xFF, and the next chunk adds
    // the four bytes 00 41 7A FF.
    EXPECT_EQ(link.Ask("DATA", std::string(200, 'F')), "OK");
    EXPECT_EQ(link.Ask("DATA", "00417AFF"), "OK");
    EXPECT_EQ(link.Ask("END"), "OK");
    EXPECT_THAT(link.Replies(), ElementsAre("LINE FILESAVING. WAIT...", kListEnd, "LINE FILESAVING. WAIT...",
                                            kListEnd, "LINE FILESAVING THREAD DONE", kListEnd));
    // The second literal needs its length 4, because it starts with a zero byte and would
    // otherwise be taken as empty.
    EXPECT_EQ(ReadFileBytes(terminal.StateFile(L"Application\\Папка\\data;1.bin")),
              std::string(100, '\xFF') + std::string("\x00\x41\x7A\xFF", 4));

    // A second file in the same session, empty, replaces nothing else; a file sent again is replaced whole.
    EXPECT_EQ(link.Announce("\\empty.txt;0"), "LINE OK");
    // With 0 chunks announced the end of data follows at once, and the file is still created and
    // reported.
    EXPECT_EQ(link.Ask("END"), "OK");
    EXPECT_EQ(link.Replies().size(), 6u);
    EXPECT_EQ(link.Announce("\\Application\\Папка\\data;1.bin;1"), "LINE OK");
    // "31" is the single byte '1'. The file held 104 bytes before, so anything left of them would
    // show in the comparison at the end.
    EXPECT_EQ(link.Ask("DATA", "31"), "OK");
    EXPECT_EQ(link.Ask("END"), "OK");
    EXPECT_EQ(link.Replies().size(), 6u);
    EXPECT_EQ(link.Ask("CMD", "END"), "OK");

    // identity.txt lies in the state folder without having been sent, so each listing of that
    // folder has to include it.
    EXPECT_THAT(FilesBelow(terminal.StateFolder()),
                ElementsAre("Application/Папка/data;1.bin", "empty.txt", "identity.txt"));
    EXPECT_EQ(ReadFileBytes(terminal.StateFile(L"Application\\Папка\\data;1.bin")), "1");
    EXPECT_EQ(ReadFileBytes(terminal.StateFile(L"empty.txt")), "");
}

TEST_F(UpdateProgram, RefusesEveryPathThatWouldLeaveTheStateFolderAndWritesNothing)
{
    TermSim terminal(folder, "start_program=update\nsaving_waits=0\n");
    ASSERT_TRUE(terminal.Listening());
    Connection link(terminal);
    link.OpenSession();

    // The paths cover parent and current folder steps, drive letters, network and device prefixes,
    // reserved device names also with an extension, streams, names ending in a dot or blank,
    // wildcards, control characters and empty parts.
    for (const char* path : {"..\\evil.txt", "\\..\\evil.txt", "\\Application\\..\\..\\evil.txt", "/../evil.txt",
                             "\\a\\.\\evil.txt", "C:\\evil.txt", "C:evil.txt", "\\\\server\\share\\evil.txt",
                             "\\\\?\\C:\\evil.txt", "\\\\.\\NUL", "\\Application\\NUL", "\\con.txt", "\\con .txt",
                             "\\COM1", "\\a\\evil.txt:stream", "\\a\\evil.txt.", "\\a\\evil.txt ", "\\a\\...",
                             "\\a\\*.txt", "\\a\\evil\x01.txt", "\\a\\\\evil.txt", "\\a\\", "\\", ""}) {
        // The count ";1" is valid in each case, so the path alone is the reason for the refusal.
        EXPECT_EQ(link.Announce(std::string(path) + ";1"), "LINE BAD_PATH") << path;
        // A refused announcement opens no file, so a chunk after it is refused too, while the
        // session stays open for the next path.
        EXPECT_EQ(link.Ask("DATA", "41"), "NO no data expected") << path;
    }
    EXPECT_EQ(link.Announce("\\evil.txt"), "LINE BAD_ANNOUNCEMENT");
    EXPECT_EQ(link.Announce("\\evil.txt;x"), "LINE BAD_ANNOUNCEMENT");
    EXPECT_EQ(link.Ask("CMD", "END"), "OK");

    // Lists the whole test folder and not just "state", so that a file written one level too high
    // would show up.
    EXPECT_THAT(FilesBelow(folder.Path()), ElementsAre("scenario.txt", "state/identity.txt", "transcript.txt"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(L"C:\\evil.txt")));
}

TEST_F(UpdateProgram, RefusesChunksThatAreNotTheAnnouncedHexAndSavesNoPart)
{
    TermSim terminal(folder, "start_program=update\n");
    ASSERT_TRUE(terminal.Listening());
    Connection link(terminal);
    link.OpenSession();

    // Two chunks are announced and only one valid one follows, so the end of data finds the file
    // incomplete.
    EXPECT_EQ(link.Announce("\\f.bin;2"), "LINE OK");
    // In turn: lower case digits, an odd length, an empty chunk, 202 digits where 200 are
    // accepted, a letter beyond F and a trailing blank. None of them counts as a chunk, as the "1
    // of 2" below shows.
    for (const std::string& chunk : {std::string("4a"), std::string("414"), std::string(), std::string(202, '4'),
                                     std::string("4G"), std::string("41 ")})
        EXPECT_EQ(link.Ask("DATA", chunk), "NO bad chunk") << chunk;
    EXPECT_EQ(link.Ask("DATA", "41"), "OK");
    EXPECT_EQ(link.Ask("END"), "NO 1 of 2 chunks");
    EXPECT_EQ(link.Replies().size(), 0u) << "no saving statuses";

    EXPECT_EQ(link.Announce("\\f.bin;1"), "LINE OK") << "the session goes on";
    EXPECT_EQ(link.Ask("DATA", "41"), "OK");
    EXPECT_EQ(link.Ask("DATA", "42"), "NO more chunks than announced");
    // All announced chunks have arrived, but without the end of data the file is not saved.
    EXPECT_EQ(link.Ask("CMD", "END"), "OK") << "ends the session and drops the file";
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(terminal.StateFile(L"f.bin"))));
}

TEST_F(UpdateProgram, AnswersAnnouncementsAsTheScenarioSays)
{
    TermSim terminal(folder, "start_program=update\nannounce_answer=DISC_FULL\n");
    ASSERT_TRUE(terminal.Listening());
    Connection link(terminal);
    // "SND" needs a session opened with "BEG"; the same command is accepted after OpenSession.
    EXPECT_EQ(link.Ask("CMD", "SND"), "NO no open session");
    link.OpenSession();

    EXPECT_EQ(link.Announce("\\f.bin;1"), "LINE DISC_FULL");
    // Any chunk after an answer other than "OK" is refused, whether the answer comes from the
    // scenario or from the path check.
    EXPECT_EQ(link.Ask("DATA", "41"), "NO no data expected");
    EXPECT_EQ(link.Announce("\\..\\f.bin;1"), "LINE BAD_PATH") << "a bad path is refused first";
    EXPECT_EQ(link.Ask("CMD", "END"), "OK");
    EXPECT_THAT(FilesBelow(terminal.StateFolder()), ElementsAre("identity.txt"));
}

TEST_F(UpdateProgram, AfterAnEndedSessionTheNextConnectionFindsTheScanningProgram)
{
    TermSim terminal(folder, "start_program=update\n");
    ASSERT_TRUE(terminal.Listening());
    {
        // A connection that ends without "END" leaves the update program running, without its session.
        Connection link(terminal);
        link.OpenSession();
        EXPECT_EQ(link.Announce("\\f.bin;1"), "LINE OK");
    }
    {
        Connection link(terminal);
        EXPECT_EQ(link.Ask("CMD", "--s"), "OK");
        EXPECT_EQ(link.Ask("RECV"), "LINE DRAVPUSH_MOB;1.0");
        // The file announced on the first connection is no longer expected, though the program is
        // the same.
        EXPECT_EQ(link.Ask("DATA", "41"), "NO no data expected");
        EXPECT_EQ(link.Ask("CMD", "UPD"), "NO unknown command");
        link.OpenSession();
        EXPECT_EQ(link.Ask("CMD", "END"), "OK");
        // An end of data is still answered with "OK" after the session has ended.
        EXPECT_EQ(link.Ask("END"), "OK");
        EXPECT_EQ(link.Ask("CMD", "--s"), "OK") << "the update program runs until the connection ends";
        EXPECT_EQ(link.Ask("RECV"), "LINE DRAVPUSH_MOB;1.0");
    }
    // The block above has destroyed its connection, and only that end brings the scanning program
    // back.
    Connection link(terminal);
    EXPECT_EQ(link.Ask("CMD", "--s"), "OK");
    EXPECT_EQ(link.Ask("RECV"), "LINE Pelvor;4.3.5.0");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(terminal.StateFile(L"f.bin"))));
}

TEST_F(UpdateProgram, BadUpdateKeysStopTheSimulatorAtTheStart)
{
    // One bad value for each key: no number, a negative number, an unknown program and an empty
    // answer.
    for (const char* scenario : {"restart_ms=soon\n", "saving_waits=-1\n", "start_program=other\n",
                                 "announce_answer=\n"}) {
        WriteFileBytes(folder.File(L"scenario.txt"), scenario);
        // Port 0 lets the system choose a free port, so the run cannot fail on a port in use.
        const ProgramRun run =
            RunProgram(ProgramFolder() + L"termsim.exe",
                       L"--listen tcp:127.0.0.1:0 --state " + Quote(folder.File(L"state")) + L" --scenario " +
                           Quote(folder.File(L"scenario.txt")),
                       30000);
        // A simulator that accepted the value would go on listening, and would be caught here
        // instead of by its exit code.
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 2u) << scenario;
        EXPECT_THAT(run.errors, HasSubstr("line 1: bad value")) << scenario;
    }
}

}  // namespace
