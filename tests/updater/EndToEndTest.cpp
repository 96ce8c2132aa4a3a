// dravpush_pc.exe as a process, through the registered telecom.dll, against termsim.exe:
// output, exit code, the files on the terminal and what the terminal was sent.
#include "Programs.h"
#include "RandomInput.h"
#include "TempFolder.h"
#include "TermSim.h"
#include "util/Handle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

namespace {

using testing_support::ChildProcess;
using testing_support::ProgramFolder;
using testing_support::Quote;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::TermSim;
using testing_support::WriteFileBytes;
using ::testing::ElementsAreArray;

// The ordinary limit for one updater run; tests that transfer much or wait long pass a multiple of
// it.
const unsigned long kRunLimitMs = 60000;

// Also stands for argument 0 in the expected parameter listings.
std::wstring UpdaterPath()
{
    return ProgramFolder() + L"dravpush_pc.exe";
}

// The updater's redirected output is in the system's ANSI code page, so expected text is converted
// before the bytes are compared. The first call only measures; the explicit length keeps the
// terminating zero out of both the size and the result.
std::string Ansi(const std::wstring& text)
{
    const int length = static_cast<int>(text.size());
    const int size = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::wstring Replace(std::wstring text, const std::wstring& name, const std::wstring& value)
{
    // The search goes on behind the inserted value, so a value that contains the name is not
    // replaced again. The name must not be empty, as an empty name is found at each position and
    // the loop would not end.
    for (std::size_t at = 0; (at = text.find(name, at)) != std::wstring::npos; at += value.size())
        text.replace(at, name.size(), value);
    return text;
}

struct UpdaterRun {
    // It also stays false when the pipe or the process could not be created.
    bool finished = false;  // false: still running after the time limit
    DWORD exitCode = 0;
    std::string output;
    ULONGLONG elapsedMs = 0;
};

// Runs the updater to its end. A run that is to succeed gets an empty standard input
// that stays open, so a wait for Enter would never end; a failing run gets NUL and
// must end at once all the same.
UpdaterRun RunUpdater(const TempFolder& folder, const std::wstring& keys, bool success,
                      unsigned long timeoutMs = kRunLimitMs)
{
    UpdaterRun run;
    // The child can use only handles marked as inheritable, so the pipe, NUL and the output file
    // are all opened with these attributes.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE pipeRead = nullptr;
    HANDLE pipeWrite = nullptr;
    if (success && !::CreatePipe(&pipeRead, &pipeWrite, &inherit, 0))
        return run;
    // The write end is held until the function returns and is then taken out of inheritance. If
    // the child had a copy, or if this one were closed early, the read end would behave
    // differently from a keyboard nobody touches.
    const util::CHandle keyboard(pipeWrite);
    const util::CFileHandle input(success ? pipeRead
                                          : ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                          &inherit, OPEN_EXISTING, 0, nullptr));
    ::SetHandleInformation(pipeWrite, HANDLE_FLAG_INHERIT, 0);
    const std::wstring outputPath = folder.File(L"stdout.txt");
    {
        // Standard output and error share this one file, which keeps their lines in the order they
        // were written. The inner scope closes it before it is read back.
        const util::CFileHandle output(::CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        ChildProcess updater;
        const ULONGLONG start = ::GetTickCount64();
        if (!updater.Start(UpdaterPath(), keys, input.Get(), output.Get(), output.Get()))
            return run;
        // The time is taken right after the wait, so reading the output is not part of it.
        run.finished = updater.Wait(timeoutMs, run.exitCode);
        run.elapsedMs = ::GetTickCount64() - start;
    }
    run.output = ReadFileBytes(outputPath);
    return run;
}

// The transcript's requests with each run of chunk data strings as one "DATA <n chunks>".
std::vector<std::string> RequestsInShort(const TermSim& terminal)
{
    // The number of chunks matters, not their bytes. A chunk is a DATA request made up of
    // upper-case hexadecimal digits only: "DATA 616263" is one, while the announcement "DATA
    // \\\\a.bin;1" is not, because of its backslashes.
    std::vector<std::string> requests;
    for (const std::string& request : terminal.Requests()) {
        const bool chunk = request.size() > 5 && request.compare(0, 5, "DATA ") == 0 &&
                           request.find_first_not_of("0123456789ABCDEF", 5) == std::string::npos;
        if (!chunk) {
            requests.push_back(request);
            continue;
        }
        // Any other request in between ends a run, so the chunks of two files are counted apart.
        if (requests.empty() || requests.back().compare(0, 6, "DATA <") != 0)
            requests.push_back("DATA <0 chunks>");
        // The count is read back from the entry itself: behind the six characters of "DATA <"
        // stands "1 chunks>", the conversion stops at the blank, and the entry becomes "DATA <2
        // chunks>".
        requests.back() = "DATA <" + std::to_string(std::stoul(requests.back().substr(6)) + 1) + " chunks>";
    }
    return requests;
}

// What the PC sends when it finds Pelvor running: it agrees on the link, asks for the program,
// reads the configuration and orders the switch to the update program.
const std::vector<std::string> kSwitch = {"PING 3", "CMD --s", "RECV", "CMD CFG", "RECV", "CMD UPD"};
// The same opening without a switch. It follows kSwitch after the reconnect, or stands first when
// the update program is already running.
const std::vector<std::string> kIdentify = {"PING 3", "CMD --s", "RECV"};
// Opens the update sequence; a later CMD END closes it.
const std::vector<std::string> kBegin = {"CMD BEG", "DATA Идет обновление", "END"};

// Puts the common openings and a case's own requests into one expected list.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const std::vector<std::string>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// One complete run: what the simulator is told, what the updater is given, and what must be seen
// afterwards on both sides.
struct EdgeCase {
    const char* name;
    std::string scenario;
    // PORT: the simulator's port text; PC: a PC file holding "abc"; EMPTY: an empty
    // PC file; MISSING: a PC file that does not exist; EXE: the updater's path.
    std::wstring keys;
    // Uses the same marks as the keys, but paths appear here without quotes.
    std::wstring output;
    DWORD exitCode;
    // In the shortened form, with each run of chunks as one entry; an empty list means that the
    // terminal was not contacted.
    std::vector<std::string> requests;
    std::wstring saved;  // terminal file that holds the PC file afterwards; empty: none
    // The default matches the content of the PC file, so only the empty-file case has to give
    // another.
    std::string savedBytes = "abc";
};

// Failures name the case, not its bytes.
void PrintTo(const EdgeCase& c, std::ostream* out)
{
    *out << c.name;
}

class UpdaterEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.Path().empty()); }
    TempFolder folder;
};

// Takes the folder from the end-to-end fixture and adds the table row.
class UpdaterEdgeCases : public UpdaterEndToEnd, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(UpdaterEdgeCases, OutputExitCodeFilesAndRequests)
{
    const EdgeCase& c = GetParam();
    TermSim terminal(folder, c.scenario);
    ASSERT_TRUE(terminal.Listening());
    // The blank in the name makes the run fail if a path is passed on unquoted or split.
    const std::wstring pcFile = folder.File(L"pc file.bin");
    WriteFileBytes(pcFile, "abc");
    WriteFileBytes(folder.File(L"empty.txt"), "");
    // Paths go quoted into the keys and as they are into the output.
    auto expand = [&](const std::wstring& text, std::wstring (*path)(const std::wstring&)) {
        // The marks are replaced one after another in text that already holds real paths, so those
        // paths must not contain a later mark in capitals. Case matters: the key /p is not touched
        // by PC or PORT.
        std::wstring expanded = Replace(text, L"PC", path(pcFile));
        expanded = Replace(expanded, L"EMPTY", path(folder.File(L"empty.txt")));
        expanded = Replace(expanded, L"MISSING", path(folder.File(L"missing.bin")));
        expanded = Replace(expanded, L"EXE", UpdaterPath());
        return Replace(expanded, L"PORT", terminal.PortText());
    };
    // It captures nothing and so converts to the same function pointer type as Quote, which lets
    // one expand serve both the keys and the output.
    auto asItIs = [](const std::wstring& path) { return path; };

    // The expected exit code also chooses the standard input: a run that should give 0 gets the
    // open pipe.
    const UpdaterRun run = RunUpdater(folder, expand(c.keys, Quote), c.exitCode == 0);

    ASSERT_TRUE(run.finished) << "still waiting after " << kRunLimitMs << " ms";
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.output, Ansi(expand(c.output, asItIs)));
    // The updater can exit before the simulator has recorded its BYE. Cases that never connect
    // have no BYE to wait for.
    if (!c.requests.empty() && c.requests.back() == "BYE") {
        EXPECT_TRUE(terminal.WaitForRequest("BYE"));
    }
    EXPECT_THAT(RequestsInShort(terminal), ElementsAreArray(c.requests));
    // The simulator writes its identity at the start, so this file is present in each case, even
    // if the updater sends nothing.
    std::vector<std::string> expectedFiles = {"identity.txt"};
    if (!c.saved.empty()) {
        EXPECT_EQ(ReadFileBytes(terminal.StateFile(c.saved)), c.savedBytes);
        // Forward slashes on both sides make the relative paths comparable whatever separator the
        // case uses.
        expectedFiles.push_back(std::filesystem::path(c.saved).generic_u8string());
        std::sort(expectedFiles.begin(), expectedFiles.end());
    }
    std::vector<std::string> files;
    // The whole folder is listed, so a file saved under a wrong name or left over from a failed
    // transfer is noticed too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(terminal.StateFolder())) {
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), terminal.StateFolder()).generic_u8string());
    }
    // The directory iterator gives no particular order, so both lists are sorted before they are
    // compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, expectedFiles);
}

// A string object rather than a literal, so that the cases can build their keys and output with +.
const std::wstring kTerminalFile = L"\\Application\\Pelvor\\mainbase.db";

// The number behind the path in an announcement is the count of chunks: 1 for "abc", 0 for an
// empty file. Backslashes are doubled because the transcript escapes them. After a file's END two
// RECV suffice with saving_waits=0, and four are needed by default. A successful run closes with
// CMD END and BYE; a failure over a file adds an END in between, but a refused command goes
// straight to BYE. Errors in the keys or the port are found before any connection, so their
// request lists are empty.
INSTANTIATE_TEST_SUITE_P(
    Runs, UpdaterEdgeCases,
    ::testing::Values(
        EdgeCase{"NoArguments", "", L"", L"starting\r\nUsage: /p port /u fullpath_pc fullpath_mobile\n", 0, {}, L""},
        // The terminal stays away for 2 s: the first reconnect attempt fails.
        EdgeCase{"UpperCaseKeysSwitchPelvorAndSendTheFile",
                 "restart_ms=2000\n",
                 L"/U PC " + kTerminalFile + L" /P PORT",
                 L"starting\r\nUPDATE;PC;" + kTerminalFile + L"\nUpdate successfull!\n",
                 0,
                 Join({kSwitch, kIdentify, kBegin,
                       {"CMD SND", "DATA \\\\Application\\\\Pelvor\\\\mainbase.db;1", "END", "RECV", "RECV",
                        "DATA <1 chunks>", "END", "RECV", "RECV", "RECV", "RECV", "CMD END", "BYE"}}),
                 L"Application\\Pelvor\\mainbase.db"},
        EdgeCase{"OnlyPortSwitchesOpensAndClosesTheSequence",
                 "restart_ms=0\n",
                 L"/p PORT",
                 L"starting\r\nUpdate successfull!\n",
                 0,
                 Join({kSwitch, kIdentify, kBegin, {"CMD END", "BYE"}}),
                 L""},
        EdgeCase{"EmptyFileIsAnnouncedWithNoChunksToTheUpdateProgramWithoutASwitch",
                 "start_program=update\nsaving_waits=0\n",
                 L"/p PORT /u EMPTY \\e.txt",
                 L"starting\r\nUPDATE;EMPTY;\\e.txt\nUpdate successfull!\n",
                 0,
                 Join({kIdentify, kBegin,
                       {"CMD SND", "DATA \\\\e.txt;0", "END", "RECV", "RECV", "END", "RECV", "RECV", "CMD END",
                        "BYE"}}),
                 L"e.txt",
                 ""},
        EdgeCase{"Pelvor42Gives7",
                 "version=4.2.9.0\n",
                 L"/p PORT /u PC \\a.bin",
                 L"starting\r\nError update! Code: 7\n",
                 7,
                 Join({kIdentify, {"BYE"}}),
                 L""},
        EdgeCase{"AnotherProgramGives8",
                 "program=Scan\nversion=9.0\n",
                 L"/p PORT /u PC \\a.bin",
                 L"starting\r\nError update! Code: 8\n",
                 8,
                 Join({kIdentify, {"BYE"}}),
                 L""},
        EdgeCase{"AnotherProgramAfterTheSwitchGives8",
                 "restart_ms=0\nupdate_program=OTHER_MOB\n",
                 L"/p PORT /u PC \\a.bin",
                 L"starting\r\nError update! Code: 8\n",
                 8,
                 Join({kSwitch, kIdentify, {"BYE"}}),
                 L""},
        EdgeCase{"MissingPcFileGives9AndEndsTheSequence",
                 "start_program=update\n",
                 L"/p PORT /u MISSING \\a.bin /u PC \\b.bin",
                 L"starting\r\nUPDATE;MISSING;\\a.bin\nError update! Code: 9\n",
                 9,
                 Join({kIdentify, kBegin, {"CMD END", "END", "BYE"}}),
                 L""},
        EdgeCase{"DiscFullGives10AndEndsTheSequence",
                 "start_program=update\nannounce_answer=DISC_FULL\n",
                 L"/p PORT /u PC \\a.bin",
                 L"starting\r\nUPDATE;PC;\\a.bin\nDisc is full on device!\nError update! Code: 10\n",
                 10,
                 Join({kIdentify, kBegin,
                       {"CMD SND", "DATA \\\\a.bin;1", "END", "RECV", "RECV", "CMD END", "END", "BYE"}}),
                 L""},
        EdgeCase{"PathLeavingTheTerminalFolderGives11AndIsNotWritten",
                 "start_program=update\n",
                 L"/p PORT /u PC \\Application\\..\\..\\evil.bin",
                 L"starting\r\nUPDATE;PC;\\Application\\..\\..\\evil.bin\nCannot save file on device!\n"
                 L"Error update! Code: 11\n",
                 11,
                 Join({kIdentify, kBegin,
                       {"CMD SND", "DATA \\\\Application\\\\..\\\\..\\\\evil.bin;1", "END", "RECV", "RECV",
                        "CMD END", "END", "BYE"}}),
                 L""},
        EdgeCase{"RefusedCommandGives3WithoutEnd",
                 "start_program=update\nrefuse=CMD SND\n",
                 L"/p PORT /u PC \\a.bin",
                 L"starting\r\nUPDATE;PC;\\a.bin\nError update! Code: 3\n",
                 3,
                 Join({kIdentify, kBegin, {"CMD SND", "BYE"}}),
                 L""},
        EdgeCase{"UnsupportedPortGives2", "", L"/p ActiveSync /u PC \\a.bin", L"starting\r\nError update! Code: 2\n",
                 2, {}, L""},
        EdgeCase{"PortKeyWithoutValueGives20",
                 "",
                 L"/u PC \\a.bin /p",
                 L"starting\r\nParamaters error!\n0: EXE\n1: /u\n2: PC\n3: \\a.bin\n4: /p\n\n",
                 20,
                 {},
                 L""},
        EdgeCase{"UpdateKeyWithOneValueGives20",
                 "",
                 L"/p PORT /u PC",
                 L"starting\r\nkey /u: parsing error\nParamaters error!\n0: EXE\n1: /p\n2: PORT\n3: /u\n4: PC\n\n",
                 20,
                 {},
                 L""}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// Bytes that do not repeat in any short pattern, the same in every run.
std::string PseudoRandomBytes(std::size_t size)
{
    // The fixed seed gives the same bytes in each run, so a failed transfer can be repeated
    // exactly.
    std::mt19937 generator(7);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// Two files in one run must share a single opening and a single CMD END, and the empty one must
// not be lost behind the large one.
TEST_F(UpdaterEndToEnd, DeliversAMegabyteAndAnEmptyFileInOneSequence)
{
    TermSim terminal(folder, "restart_ms=0\n");
    ASSERT_TRUE(terminal.Listening());
    const std::string big = PseudoRandomBytes(1024 * 1024);
    WriteFileBytes(folder.File(L"big.bin"), big);
    WriteFileBytes(folder.File(L"empty.db"), "");

    // The megabyte travels in more than ten thousand separate data requests, hence five times the
    // usual limit.
    const UpdaterRun run =
        RunUpdater(folder,
                   L"/p " + terminal.PortText() + L" /u " + Quote(folder.File(L"big.bin")) +
                       L" \\Application\\Данные\\big.bin /u " + Quote(folder.File(L"empty.db")) + L" " + kTerminalFile,
                   true, 5 * kRunLimitMs);

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    const std::string savedBig = ReadFileBytes(terminal.StateFile(L"Application\\Данные\\big.bin"));
    EXPECT_EQ(savedBig.size(), big.size());
    // Compared inside EXPECT_TRUE so that a failure does not print a megabyte twice.
    EXPECT_TRUE(savedBig == big) << "the delivered megabyte differs";
    const std::wstring savedEmpty = terminal.StateFile(L"Application\\Pelvor\\mainbase.db");
    // The expected content is empty, so the existence of the file is checked apart from it.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(savedEmpty)));
    EXPECT_EQ(ReadFileBytes(savedEmpty), "");

    ASSERT_TRUE(terminal.WaitForRequest("BYE"));
    // 1048576 bytes make 10486 chunks at 100 bytes each: 10485 full ones and a last one of 76. The
    // announced count and the counted chunks must agree.
    EXPECT_THAT(RequestsInShort(terminal),
                ElementsAreArray(Join({kSwitch, kIdentify, kBegin,
                                       {"CMD SND", "DATA \\\\Application\\\\Данные\\\\big.bin;10486", "END", "RECV",
                                        "RECV", "DATA <10486 chunks>", "END", "RECV", "RECV", "RECV", "RECV",
                                        "CMD SND", "DATA \\\\Application\\\\Pelvor\\\\mainbase.db;0", "END", "RECV",
                                        "RECV", "END", "RECV", "RECV", "RECV", "RECV", "CMD END", "BYE"}})));
}

// The simulator stays up between the two runs, so the second one meets whatever state the first
// left behind.
TEST_F(UpdaterEndToEnd, TheNextRunFindsPelvorAgainAndSwitchesItAgain)
{
    TermSim terminal(folder, "restart_ms=0\nsaving_waits=0\n");
    ASSERT_TRUE(terminal.Listening());
    WriteFileBytes(folder.File(L"a.bin"), "first");
    const std::wstring keys = L"/p " + terminal.PortText() + L" /u " + Quote(folder.File(L"a.bin")) + L" \\a.bin";
    ASSERT_EQ(RunUpdater(folder, keys, true).exitCode, 0u);
    // The first connection must be over before the file changes and the next run begins.
    ASSERT_TRUE(terminal.WaitForRequest("BYE"));
    // New content of another length shows that the second run replaced the file on the terminal.
    WriteFileBytes(folder.File(L"a.bin"), "second");

    const UpdaterRun run = RunUpdater(folder, keys, true);

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(ReadFileBytes(terminal.StateFile(L"a.bin")), "second");
    const std::vector<std::string> requests = terminal.Requests();
    // Two switches mean that Pelvor was running again when the second run came, and not still the
    // update program.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "CMD UPD"), 2);
}

// Every file below a folder, by its path relative to the folder.
std::set<std::wstring> FilesBelow(const std::wstring& folder)
{
    // Folders are left out and contents are not looked at; only a new file name shows up in a
    // comparison of two sets.
    std::set<std::wstring> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.insert(std::filesystem::relative(entry.path(), folder).wstring());
    }
    return files;
}

TEST_F(UpdaterEndToEnd, HostileTerminalPathsWriteNothingOutsideTheStateFolder)
{
    // The paths climb out with either kind of slash, name a drive, a network share or a device
    // path, use reserved device names with and without an extension, name a stream of a file, or
    // are 1001 characters long.
    const std::wstring hostile[] = {
        L"..\\evil.bin",        L"\\Application\\..\\..\\evil.bin", L"C:\\evil-absolute.bin",
        L"\\\\server\\share\\evil.bin", L"\\\\?\\C:\\evil-device-path.bin", L"CON",
        L"\\NUL",               L"\\a\\nul.txt",                        L"\\COM1",
        L"\\a:evil-stream",     L"/../evil.bin",                        L"\\" + std::wstring(1000, L'a'),
    };
    WriteFileBytes(folder.File(L"a.bin"), "abc");
    for (const std::wstring& path : hostile) {
        SCOPED_TRACE(testing::PrintToString(path.substr(0, 60)));
        TermSim terminal(folder, "start_program=update\nsaving_waits=0\n");
        ASSERT_TRUE(terminal.Listening());
        // Taken after the start, so files the simulator creates beside its state folder at that
        // point are already known and do not count as strays.
        std::set<std::wstring> outside = FilesBelow(folder.Path());
        const std::wstring state = std::filesystem::path(terminal.StateFolder()).filename().wstring();

        // The outcome differs from path to path, so the run gets NUL as its input and cannot hang
        // in a wait for a key.
        const UpdaterRun run =
            RunUpdater(folder, L"/p " + terminal.PortText() + L" /u " + Quote(folder.File(L"a.bin")) + L" " +
                                   Quote(path), false);

        ASSERT_TRUE(run.finished);
        // Saved inside the state folder, refused as a path (11) or, a name too long to save, at its end (3).
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 11 || run.exitCode == 3) << run.exitCode;
        // Stopped before the folder is listed, so no file can still appear while the check runs.
        terminal.Stop();
        for (const std::wstring& file : FilesBelow(folder.Path())) {
            // The backslash is part of the comparison; without it a sibling folder whose name
            // merely begins with the state folder's name would pass as inside.
            const bool inState = file.compare(0, state.size() + 1, state + L"\\") == 0;
            EXPECT_TRUE(inState || outside.count(file) != 0 || file == L"stdout.txt")
                << "written outside the state folder: " << testing::PrintToString(file);
        }
    }
    // These targets lie outside the test folder, where the listing above cannot see them.
    for (const wchar_t* name : {L"C:\\evil-absolute.bin", L"C:\\evil-device-path.bin", L"C:\\evil.bin"})
        EXPECT_EQ(::GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES) << testing::PrintToString(name);
}

// A minute of real waiting: the default run leaves it to the fake clock of updater_tests.
TEST_F(UpdaterEndToEnd, ATerminalThatNeverComesBackGives4AfterTheReconnectWindow)
{
    if (!testing_support::FullSweep())
        GTEST_SKIP() << "the real reconnect window runs with DRAV_FULL_SWEEP=1";
    // The terminal accepts the order to switch and then does not come back, so each reconnect
    // attempt fails.
    TermSim terminal(folder, "restart_ms=never\n");
    ASSERT_TRUE(terminal.Listening());
    WriteFileBytes(folder.File(L"a.bin"), "abc");

    // The limit of 120 s has to lie well above the full reconnect window, or the run would be cut
    // off before it can report its code.
    const UpdaterRun run =
        RunUpdater(folder, L"/p " + terminal.PortText() + L" /u " + Quote(folder.File(L"a.bin")) + L" \\a.bin",
                   false, 2 * kRunLimitMs);

    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 4u);
    EXPECT_EQ(run.output, "starting\r\nError update! Code: 4\n");
    // 1.5 s before the first attempt, then 60 s of attempts.
    EXPECT_GE(run.elapsedMs, 61500u);
    // The lower bound is 1500 + 60000 ms; the upper one leaves 13.5 s for starting the process and
    // for an attempt begun near the end of the window.
    EXPECT_LT(run.elapsedMs, 75000u);
    // The order to switch is the last thing the terminal hears: with no new link there is no
    // second identification and no BYE.
    EXPECT_THAT(terminal.Requests(), ElementsAreArray(kSwitch));
}

}  // namespace
