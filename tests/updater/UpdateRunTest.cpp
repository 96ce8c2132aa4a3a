/*
 * Runs updater::RunProgram from its arguments to its exit code against a scripted component and a
 * simulated clock, and compares the printed text, the recorded calls and the pauses. A test queues
 * the terminal's replies, may install a rule that makes chosen calls fail, and then calls Run.
 * Receive takes the replies in order, so one reply too many or too few shifts the rest of a
 * script. The fake component, clock and output belong to the fixture and outlive a single Run, so
 * tests that run several cases reset what they compare.
 */
#include "updater/Program.h"

#include "FakeTelecom.h"
#include "TempFolder.h"
#include "UpdaterFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

// Replies to "--s" hold a program name and a version, split by a semicolon. This name leads
// straight to BEG, and its letter case counts: "dravpush_mob" ends with code 8.
const std::wstring kMob = L"DRAVPUSH_MOB;1.0.0";
const std::wstring kPelvor = L"Pelvor;4.3.5.0";
// A saving status that is polled again after a pause, as an empty one is; kDone ends the polling
// with success, and an unknown text gives code 11.
const std::wstring kWait = L"FILESAVING. WAIT...";
const std::wstring kDone = L"FILESAVING THREAD DONE";
const std::wstring kCom1 = L"OpenPort \\\\.\\COM1";
const std::wstring kStarting = L"starting\r\n";
// The trailing space belongs to the prefix, so that what follows it in a recorded call is just the
// number of milliseconds.
const std::wstring kWaitReady = L"WaitReady ";

// Runs the program in a folder of its own, holding "a.bin" (5 bytes), "empty.bin" and
// "big.bin" (201 bytes), against the fake component and the fake clock.
class UpdaterRun : public ::testing::Test {
protected:
    // The current directory belongs to the whole process, so it is saved here and put back by
    // TearDown. The switch lets the tests name files without a path, as in "a.bin".
    void SetUp() override
    {
        wchar_t current[MAX_PATH];
        ::GetCurrentDirectoryW(MAX_PATH, current);
        previousDirectory_ = current;
        // The length is given because the first byte is zero: without it the string would end
        // there and the file would be empty. In hexadecimal the content is 000FA5FF41, the data
        // string that the tests expect.
        folder_.Write(L"a.bin", std::string("\x00\x0F\xA5\xFF\x41", 5));
        folder_.Write(L"empty.bin", "");
        // One byte more than two full chunks of 100, so the last chunk holds a single byte.
        folder_.Write(L"big.bin", std::string(201, '\xAB'));
        NewTelecom();
        ASSERT_TRUE(::SetCurrentDirectoryW(folder_.Path().c_str()));
    }

    // A terminal without a reply left does not answer.
    void NewTelecom()
    {
        // Replaces the fake with a new one, which drops the recorded calls, the queued replies and
        // the failure rule of the case before. The flag below has to be set again each time.
        telecom.emplace();
        telecom->receiveFailsWithoutReply = true;
    }

    // Has to leave the folder before folder_ is destroyed, since Windows does not remove a
    // directory that is a process's current one.
    void TearDown() override { ::SetCurrentDirectoryW(previousDirectory_.c_str()); }

    // keys: the arguments after the program path.
    int Run(std::vector<std::wstring> keys)
    {
        // Takes the place of argv[0]. It also shows up as item 0 in the list printed for a command
        // line error.
        keys.insert(keys.begin(), L"dravpush_pc.exe");
        // Counts the request before it looks at created, so a creation that fails is counted too.
        const updater::TelecomFactory factory = [this]() -> ITelecom* {
            ++factoryCalls;
            if (!created)
                return nullptr;
            // Gives the program a reference of its own. The fixture keeps the first one, so a
            // count of 1 after the run shows that the program released exactly what it got.
            telecom->AddRef();
            return &*telecom;
        };
        return updater::RunProgram(keys, factory, out, clock);
    }

    // Fails every call with this text, or only its n-th one when written "call#n".
    void Fail(const std::wstring& failing)
    {
        if (failing.empty())
            return;
        // Without a hash sign find returns npos, substr takes the whole text and every matching
        // call fails. "EndData#2" is split into "EndData" and 2.
        const auto hash = failing.find(L'#');
        const std::wstring call = failing.substr(0, hash);
        const int only = hash == std::wstring::npos ? 0 : std::stoi(failing.substr(hash + 1));
        // Shared by all copies of the lambda, so the count goes on even when the std::function
        // that holds it is copied.
        auto seen = std::make_shared<int>(0);
        // The counter moves only on matching calls that have a number. For "EndData#2" the first
        // EndData counts 1 and passes, the second counts 2 and fails, and the third counts 3 and
        // passes again.
        FailWhen([call, only, seen](const std::wstring& made) { return made == call && (only == 0 || ++*seen == only); });
    }

    // Calls fail where `fails` says so; a failing WaitReady takes its whole timeout.
    void FailWhen(std::function<bool(const std::wstring& call)> fails)
    {
        telecom->failWhen = [this, fails](const std::wstring& call) {
            const bool failed = fails(call);
            // rfind with position 0 tests for the prefix alone. A failed "WaitReady 3000" moves
            // the clock by 3000 ms, so the program's time limits see the wait although nothing
            // really sleeps.
            if (failed && call.rfind(kWaitReady, 0) == 0)
                clock.now += std::stoul(call.substr(kWaitReady.size()));
            return failed;
        };
    }

    std::vector<std::wstring> LastCalls(size_t count) const
    {
        const std::vector<std::wstring>& calls = telecom->Calls();
        // The smaller count keeps the start iterator inside the vector: with two calls recorded
        // and three asked for, both are returned and the comparison fails in the normal way.
        return {calls.end() - static_cast<std::ptrdiff_t>(std::min(count, calls.size())), calls.end()};
    }

    // Emplaced again for each case of a table.
    std::optional<testing_support::FakeTelecom> telecom;
    // Runs on through all cases of a test, so elapsed time has to be measured from a start value
    // taken before Run.
    CFakeClock clock;
    CCapturedOutput out;
    // When false, the factory returns null, as when the component cannot be created.
    bool created = true;
    int factoryCalls = 0;

private:
    testing_support::TempFolder folder_;
    std::wstring previousDirectory_;
};

struct EdgeCase {
    const char* name;
    std::vector<std::wstring> keys;
    // One reply for each Receive, in order. When they run out, Receive fails, which is how a row
    // makes the terminal fall silent at a chosen point.
    std::vector<std::wstring> replies;
    // In the form that Fail takes; empty when no call is made to fail.
    std::wstring failing;
    std::wstring output;  // after "starting\r\n"
    int code;
    // The end of the recorded calls. An empty list is stricter: it demands that no call was made
    // at all.
    std::vector<std::wstring> lastCalls;
    bool created = true;
};

const std::vector<std::wstring> kSendA = {L"/p", L"COM1", L"/u", L"a.bin", L"\\T\\a.db"};
// Printed before the file is opened, so it is also there when the file turns out to be missing or
// unreadable.
const std::wstring kUpdateA = L"UPDATE;a.bin;\\T\\a.db\n";

TEST_F(UpdaterRun, EdgeCasesGiveTheirTextAndCode)
{
    // The numbers after EndData follow the protocol: 1 ends the sequence text, 2 the announcement
    // of the first file and 3 its chunks. The endings differ too: codes 9, 10 and 11 concern the
    // file, and END and EndData still follow before ClosePort, whereas a refused call or missing
    // reply during the transfer gives code 3 and goes straight to ClosePort. A successful run
    // sends END without EndData.
    const EdgeCase cases[] = {
        {"component not created", kSendA, {}, L"", L"Error update! Code: 1\n", 1, {}, false},
        {"port does not open", kSendA, {}, kCom1, L"Error update! Code: 2\n", 2, {kCom1}},
        {"terminal silent", kSendA, {}, L"WaitReady 3000", L"Error update! Code: 2\n", 2,
         {kCom1, L"WaitReady 3000", L"ClosePort"}},
        {"identification refused", kSendA, {}, L"SendCommand --s", L"Error update! Code: 5\n", 5,
         {L"SendCommand --s", L"ClosePort"}},
        {"no identification reply", kSendA, {}, L"", L"Error update! Code: 5\n", 5,
         {L"SendCommand --s", L"Receive", L"ClosePort"}},
        {"identification of one field", kSendA, {L"DRAVPUSH_MOB"}, L"", L"Error update! Code: 5\n", 5,
         {L"SendCommand --s", L"Receive", L"ClosePort"}},
        {"empty identification", kSendA, {L""}, L"", L"Error update! Code: 5\n", 5, {L"Receive", L"ClosePort"}},
        {"Pelvor 4.2", kSendA, {L"Pelvor;4.2.9.0"}, L"", L"Error update! Code: 7\n", 7,
         {L"SendCommand --s", L"Receive", L"ClosePort"}},
        {"Pelvor 3.9", kSendA, {L"Pelvor;3.9"}, L"", L"Error update! Code: 7\n", 7, {L"Receive", L"ClosePort"}},
        {"other program", kSendA, {L"Scan;4.3.5"}, L"", L"Error update! Code: 8\n", 8,
         {L"SendCommand --s", L"Receive", L"ClosePort"}},
        {"update program in lower case", kSendA, {L"dravpush_mob;1.0"}, L"", L"Error update! Code: 8\n", 8,
         {L"Receive", L"ClosePort"}},
        {"still Pelvor after the switch", kSendA, {kPelvor, L"", kPelvor}, L"", L"Error update! Code: 8\n", 8,
         {L"SendCommand UPD", kCom1, L"WaitReady 3000", L"SendCommand --s", L"Receive", L"ClosePort"}},
        {"CFG refused", kSendA, {kPelvor}, L"SendCommand CFG", L"Error update! Code: 3\n", 3,
         {L"SendCommand CFG", L"ClosePort"}},
        {"no reply to CFG", kSendA, {kPelvor}, L"", L"Error update! Code: 3\n", 3,
         {L"SendCommand CFG", L"Receive", L"ClosePort"}},
        {"UPD refused", kSendA, {kPelvor, L""}, L"SendCommand UPD", L"Error update! Code: 3\n", 3,
         {L"SendCommand UPD", L"ClosePort"}},
        {"no identification after the switch", kSendA, {kPelvor, L""}, L"", L"Error update! Code: 5\n", 5,
         {L"SendCommand UPD", kCom1, L"WaitReady 3000", L"SendCommand --s", L"Receive", L"ClosePort"}},
        {"BEG refused", kSendA, {kMob}, L"SendCommand BEG", L"Error update! Code: 3\n", 3,
         {L"SendCommand BEG", L"ClosePort"}},
        {"sequence text refused", kSendA, {kMob}, L"SendData Идет обновление", L"Error update! Code: 3\n", 3,
         {L"SendCommand BEG", L"SendData Идет обновление", L"ClosePort"}},
        {"sequence end of data refused", kSendA, {kMob}, L"EndData#1", L"Error update! Code: 3\n", 3,
         {L"SendData Идет обновление", L"EndData", L"ClosePort"}},
        {"missing PC file",
         {L"/p", L"COM1", L"/u", L"missing.bin", L"\\T\\m.db"},
         {kMob},
         L"",
         L"UPDATE;missing.bin;\\T\\m.db\nError update! Code: 9\n",
         9,
         {L"SendData Идет обновление", L"EndData", L"SendCommand END", L"EndData", L"ClosePort"}},
        {"disc full", kSendA, {kMob, L"DISC_FULL", L""}, L"",
         kUpdateA + L"Disc is full on device!\nError update! Code: 10\n", 10,
         {L"SendData \\T\\a.db;1", L"EndData", L"Receive", L"Receive", L"SendCommand END", L"EndData", L"ClosePort"}},
        {"file refused", kSendA, {kMob, L"NO", L""}, L"", kUpdateA + L"Cannot save file on device!\nError update! Code: 11\n",
         11, {L"Receive", L"Receive", L"SendCommand END", L"EndData", L"ClosePort"}},
        {"SND refused", kSendA, {kMob}, L"SendCommand SND", kUpdateA + L"Error update! Code: 3\n", 3,
         {L"EndData", L"SendCommand SND", L"ClosePort"}},
        {"announcement refused", kSendA, {kMob}, L"SendData \\T\\a.db;1", kUpdateA + L"Error update! Code: 3\n", 3,
         {L"SendCommand SND", L"SendData \\T\\a.db;1", L"ClosePort"}},
        {"announcement end of data is not tested", kSendA, {kMob, L"OK", L"", kDone, L""}, L"EndData#2",
         kUpdateA + L"Update successfull!\n", 0, {L"Receive", L"Receive", L"SendCommand END", L"ClosePort"}},
        {"second reply to the announcement missing", kSendA, {kMob, L"OK"}, L"", kUpdateA + L"Error update! Code: 3\n",
         3, {L"EndData", L"Receive", L"Receive", L"ClosePort"}},
        {"chunk refused", kSendA, {kMob, L"OK", L""}, L"SendData 000FA5FF41", kUpdateA + L"Error update! Code: 3\n", 3,
         {L"Receive", L"SendData 000FA5FF41", L"ClosePort"}},
        {"end of chunks refused", kSendA, {kMob, L"OK", L""}, L"EndData#3", kUpdateA + L"Error update! Code: 3\n", 3,
         {L"SendData 000FA5FF41", L"EndData", L"ClosePort"}},
        {"no saving status", kSendA, {kMob, L"OK", L""}, L"", kUpdateA + L"Error update! Code: 3\n", 3,
         {L"SendData 000FA5FF41", L"EndData", L"Receive", L"ClosePort"}},
        {"status without its second reply", kSendA, {kMob, L"OK", L"", kDone}, L"",
         kUpdateA + L"Error update! Code: 3\n", 3, {L"EndData", L"Receive", L"Receive", L"ClosePort"}},
        {"END refused", kSendA, {kMob, L"OK", L"", kDone, L""}, L"SendCommand END", kUpdateA + L"Error update! Code: 3\n",
         3, {L"Receive", L"Receive", L"SendCommand END", L"ClosePort"}},
        {"unknown saving status", kSendA, {kMob, L"OK", L"", kWait, L"", L"SAVE ERROR", L""}, L"",
         kUpdateA + L"Cannot save file on device!\nError update! Code: 11\n", 11,
         {L"Receive", L"Receive", L"SendCommand END", L"EndData", L"ClosePort"}},
        {"empty saving status polled again", kSendA, {kMob, L"OK", L"", L"", L"", kDone, L""}, L"",
         kUpdateA + L"Update successfull!\n", 0, {L"Receive", L"Receive", L"SendCommand END", L"ClosePort"}},
        {"file sent", kSendA, {kMob, L"OK", L"", kDone, L""}, L"", kUpdateA + L"Update successfull!\n", 0,
         {L"SendData 000FA5FF41", L"EndData", L"Receive", L"Receive", L"SendCommand END", L"ClosePort"}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Comes before the replies and the failure rule, because both are stored in the fake that
        // this call replaces.
        NewTelecom();
        telecom->QueueReplies(c.replies);
        Fail(c.failing);
        // The output is only ever appended to, so the text of the previous row would still be
        // there.
        out.text.clear();
        created = c.created;

        EXPECT_EQ(Run(c.keys), c.code);
        EXPECT_EQ(out.text, kStarting + c.output);
        if (c.lastCalls.empty())
            EXPECT_TRUE(telecom->Calls().empty());
        else
            EXPECT_EQ(LastCalls(c.lastCalls.size()), c.lastCalls);
        // Holds for the row without a component as well, where no reference was handed out.
        EXPECT_EQ(telecom->References(), 1u) << "the instance is released once";
    }
}

// A save that is never reported ends at its deadline, one paced poll after another;
// the fake terminal would answer "still saving" or nothing for a good deal longer.
TEST_F(UpdaterRun, SaveNeverReportedEndsAfterFiveMinutesOfPacedPolls)
{
    // Both statuses that mean "ask again" must run into the same deadline.
    for (const std::wstring& status : {kWait, std::wstring()}) {
        SCOPED_TRACE(::testing::PrintToString(status));
        NewTelecom();
        telecom->QueueReplies({kMob, L"OK", L""});
        std::vector<std::wstring> statuses;
        // Each poll takes two replies, the status and an empty one. 4000 pairs are far more than
        // the 1201 polls made, so it is the deadline that ends the run and not an empty queue.
        for (int i = 0; i < 4000; ++i)
            statuses.insert(statuses.end(), {status, L""});
        telecom->QueueReplies(statuses);
        out.text.clear();
        clock.sleeps.clear();
        const std::uint64_t start = clock.now;

        EXPECT_EQ(Run(kSendA), 3);

        EXPECT_EQ(out.text, kStarting + kUpdateA + L"The device did not report the file saved within 5 minutes!\n" +
                                L"Error update! Code: 3\n");
        const std::uint64_t waited = clock.now - start;
        // The upper bound leaves 2000 ms of slack, while the number of Receive calls below fixes
        // the exact number of polls.
        EXPECT_GE(waited, 300000u);
        EXPECT_LT(waited, 300000u + 2000u);
        EXPECT_TRUE(std::all_of(clock.sleeps.begin(), clock.sleeps.end(), [](unsigned ms) { return ms == 250; }));
        // Three replies come before the polling: the identification and two for the announcement.
        // Then there is one poll at once and one after each of 300000 / 250 = 1200 pauses, which
        // makes 1201 polls of two replies.
        EXPECT_EQ(std::count(telecom->Calls().begin(), telecom->Calls().end(), L"Receive"), 3 + 2 * 1201);
    }
}

TEST_F(UpdaterRun, PelvorIsSwitchedAndTwoFilesGoInOneSequence)
{
    // In order: identification, answer to CFG, identification after the switch, two replies to the
    // announcement, a "wait" pair and a "done" pair. The second line serves the empty file with an
    // announcement pair and a "done" pair.
    telecom->QueueReplies({kPelvor, L"cfg", kMob,  L"OK", L"", kWait, L"", kDone, L"",
                       L"OK",   L"",    kDone, L""});

    // Keys work in either letter case, and "usb" is turned into a fixed device name instead of
    // being used as it stands.
    EXPECT_EQ(Run({L"/P", L"usb", L"/U", L"a.bin", L"\\Application\\Pelvor\\a.db", L"/u", L"empty.bin",
                   L"\\Application\\e.db"}),
              0);

    EXPECT_EQ(out.text, L"starting\r\n"
                        L"UPDATE;a.bin;\\Application\\Pelvor\\a.db\n"
                        L"UPDATE;empty.bin;\\Application\\e.db\n"
                        L"Update successfull!\n");
    const std::vector<std::wstring> expected = {
        L"OpenPort \\\\.\\WCEUSBSH001", L"WaitReady 3000", L"SendCommand --s", L"Receive",
        // switch into the update program and back
        L"SendCommand CFG", L"Receive", L"SendCommand UPD", L"OpenPort \\\\.\\WCEUSBSH001", L"WaitReady 3000",
        L"SendCommand --s", L"Receive",
        // sequence start
        L"SendCommand BEG", L"SendData Идет обновление", L"EndData",
        // first file: announcement, one chunk, one "wait" pair, then "done"
        L"SendCommand SND", L"SendData \\Application\\Pelvor\\a.db;1", L"EndData", L"Receive", L"Receive",
        L"SendData 000FA5FF41", L"EndData", L"Receive", L"Receive", L"Receive", L"Receive",
        // empty file: announced with 0 chunks, no data strings
        L"SendCommand SND", L"SendData \\Application\\e.db;0", L"EndData", L"Receive", L"Receive", L"EndData",
        L"Receive", L"Receive",
        // sequence end and release
        L"SendCommand END", L"ClosePort"};
    // Compares the whole record, so an extra call fails the test as much as a missing one. Note
    // that no ClosePort stands between UPD and the second OpenPort.
    EXPECT_EQ(telecom->Calls(), expected);
    // 1500 ms after UPD before the port is opened again, then 250 ms after the one "wait" status.
    EXPECT_EQ(clock.sleeps, (std::vector<unsigned>{1500, 250}));
    EXPECT_EQ(telecom->PendingReplies(), 0u);
    EXPECT_EQ(telecom->References(), 1u);
}

TEST_F(UpdaterRun, UpdateProgramIsNotSwitchedAndLongFilesGoInChunks)
{
    telecom->QueueReplies({kMob, L"OK", L"", L"", L"", kWait, L"", kDone, L""});

    // The keys may come in any order: the port is opened first even though /p stands last. The
    // name "com12" keeps its letter case.
    EXPECT_EQ(Run({L"/u", L"big.bin", L"\\T\\big.db", L"/p", L"com12"}), 0);

    std::wstring chunk;
    // 100 bytes of 0xAB become 200 hexadecimal digits. The 201 bytes of the file thus make two
    // such strings and a last "AB", which agrees with the 3 in the announcement.
    for (int i = 0; i < 100; ++i)
        chunk += L"AB";
    const std::vector<std::wstring> expected = {
        L"OpenPort \\\\.\\com12", L"WaitReady 3000", L"SendCommand --s", L"Receive",
        L"SendCommand BEG", L"SendData Идет обновление", L"EndData",
        L"SendCommand SND", L"SendData \\T\\big.db;3", L"EndData", L"Receive", L"Receive",
        L"SendData " + chunk, L"SendData " + chunk, L"SendData AB", L"EndData",
        // an empty status is polled again after the same pause as "wait"
        L"Receive", L"Receive", L"Receive", L"Receive", L"Receive", L"Receive",
        L"SendCommand END", L"ClosePort"};
    EXPECT_EQ(telecom->Calls(), expected);
    EXPECT_EQ(clock.sleeps, (std::vector<unsigned>{250, 250}));
    EXPECT_EQ(out.text, L"starting\r\nUPDATE;big.bin;\\T\\big.db\nUpdate successfull!\n");
}

TEST_F(UpdaterRun, OnlyPortOpensAndClosesTheSequence)
{
    telecom->QueueReplies({kMob});

    EXPECT_EQ(Run({L"/p", L"COM1"}), 0);

    // With no file to send, the sequence is still opened and closed, and the identification is the
    // one reply that is read.
    EXPECT_EQ(telecom->Calls(), (std::vector<std::wstring>{kCom1, L"WaitReady 3000", L"SendCommand --s", L"Receive",
                                                        L"SendCommand BEG", L"SendData Идет обновление", L"EndData",
                                                        L"SendCommand END", L"ClosePort"}));
    EXPECT_EQ(out.text, L"starting\r\nUpdate successfull!\n");
}

TEST_F(UpdaterRun, FurtherPortKeysAreOnlyPrinted)
{
    telecom->QueueReplies({kMob});

    EXPECT_EQ(Run({L"/p", L"COM1", L"/p", L"COM2"}), 0);

    EXPECT_EQ(telecom->Calls().front(), kCom1);
    // The second port is reported with its device prefix but must not be opened, and the run still
    // succeeds on the first.
    EXPECT_EQ(std::count(telecom->Calls().begin(), telecom->Calls().end(), L"OpenPort \\\\.\\COM2"), 0);
    EXPECT_EQ(out.text, L"starting\r\nSETPORT;\\\\.\\COM2\nUpdate successfull!\n");
}

TEST_F(UpdaterRun, WithoutPortKeyTheEmptyPortIsOpened)
{
    telecom->QueueReplies({kMob});
    // The space after the name is part of the recorded text even when the argument is empty. No
    // device prefix is added to an empty port.
    Fail(L"OpenPort ");

    EXPECT_EQ(Run({L"/u", L"a.bin", L"\\T\\a.db"}), 2);

    // A port that did not open is not closed either, so this is the complete record.
    EXPECT_EQ(telecom->Calls(), std::vector<std::wstring>{L"OpenPort "});
}

TEST_F(UpdaterRun, AnUnreadableFileIsNotSentAsAnEmptyOne)
{
    // Share mode 0 makes any other attempt to open the file fail while this handle is open, so the
    // file exists but cannot be read.
    const HANDLE exclusive =
        ::CreateFileW(L"a.bin", GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    // Enough replies for a complete transfer: if the file were sent as an empty one, the run would
    // end in success and the test would notice.
    telecom->QueueReplies({kMob, L"OK", L"", kDone, L""});

    const int code = Run(kSendA);
    ::CloseHandle(exclusive);

    EXPECT_EQ(code, 9);
    // The file has to be read before it is announced, so the terminal hears nothing of it.
    EXPECT_EQ(std::count(telecom->Calls().begin(), telecom->Calls().end(), L"SendCommand SND"), 0);
    EXPECT_EQ(LastCalls(3), (std::vector<std::wstring>{L"SendCommand END", L"EndData", L"ClosePort"}));
    EXPECT_EQ(out.text, kStarting + kUpdateA + L"Error update! Code: 9\n");
}

TEST_F(UpdaterRun, UsageAndCommandLineErrorsCreateNoComponent)
{
    // The texts are compared to the letter. Usage ends with 0, even when an unknown key follows
    // "/?", and a faulty command line ends with 20 after a numbered list of all arguments.
    const struct {
        std::vector<std::wstring> keys;
        std::wstring output;
        int code;
    } cases[] = {
        {{}, L"Usage: /p port /u fullpath_pc fullpath_mobile\n", 0},
        {{L"/?"}, L"Usage: /p port /u fullpath_pc fullpath_mobile\n", 0},
        {{L"/?", L"/x"}, L"Usage: /p port /u fullpath_pc fullpath_mobile\n", 0},
        {{L"/p"}, L"Paramaters error!\n0: dravpush_pc.exe\n1: /p\n\n", 20},
        {{L"/p", L"COM1", L"/u", L"a.bin"},
         L"key /u: parsing error\nParamaters error!\n0: dravpush_pc.exe\n1: /p\n2: COM1\n3: /u\n4: a.bin\n\n", 20},
        {{L"/u", L"a.bin", L"\\T\\a.db", L"/k", L"Ключ"},
         L"Unknown key: /k\nParamaters error!\n0: dravpush_pc.exe\n1: /u\n2: a.bin\n3: \\T\\a.db\n4: /k\n5: Ключ\n\n",
         20},
    };
    for (const auto& c : cases) {
        out.text.clear();
        EXPECT_EQ(Run(c.keys), c.code);
        EXPECT_EQ(out.text, kStarting + c.output);
    }
    // Checked once after the loop, so it covers all rows together.
    EXPECT_EQ(factoryCalls, 0);
}

// After "UPD" the terminal restarts; its link is back only when OpenPort and
// WaitReady succeed again.
class Reconnect : public UpdaterRun {
protected:
    void SetUp() override
    {
        // Has to come first, since it creates the fake that takes the replies. They script a
        // switch from Pelvor followed by one successful file.
        UpdaterRun::SetUp();
        telecom->QueueReplies({kPelvor, L"", kMob, L"OK", L"", kDone, L""});
    }

    // The clock times of the OpenPort calls after the switch.
    std::vector<std::uint64_t> attempts;
};

TEST_F(Reconnect, TerminalThatNeverComesBackGives4)
{
    FailWhen([this](const std::wstring& call) {
        if (call != kCom1)
            return false;
        // Stored before the test below, so the size is the number of this call: the first
        // OpenPort, before the switch, succeeds and the later ones fail.
        attempts.push_back(clock.now);
        return attempts.size() > 1;
    });

    EXPECT_EQ(Run(kSendA), 4);

    EXPECT_EQ(out.text, L"starting\r\nError update! Code: 4\n");
    // The first attempt 1500 ms after "UPD", then one every 1000 ms until 60000 ms have passed.
    std::vector<unsigned> expectedSleeps(62, 1000);
    // The 62 pauses are the 1500 ms one and 61 of 1000 ms: 60 between the 61 attempts after the
    // switch, and one after the last, which takes the time past the limit.
    expectedSleeps[0] = 1500;
    EXPECT_EQ(clock.sleeps, expectedSleeps);
    // Stops the test before the elements are used. The first entry is the open before the switch,
    // which leaves 61 attempts to reconnect.
    ASSERT_EQ(attempts.size(), 62u);
    EXPECT_EQ(attempts[1] - attempts[0], 1500u);
    EXPECT_EQ(attempts.back() - attempts[1], 60000u);
    // The link stays marked open from the first open: it is closed once at the end.
    EXPECT_EQ(LastCalls(2), (std::vector<std::wstring>{kCom1, L"ClosePort"}));
    EXPECT_EQ(telecom->References(), 1u);
}

TEST_F(Reconnect, SilentTerminalIsClosedAfterEachAttempt)
{
    int waits = 0;
    // The first WaitReady belongs to the open before the switch and succeeds. The later ones fail,
    // and through FailWhen each of them costs 3000 ms on the clock.
    FailWhen([this, &waits](const std::wstring& call) {
        if (call == kCom1)
            attempts.push_back(clock.now);
        return call == L"WaitReady 3000" && ++waits > 1;
    });

    EXPECT_EQ(Run(kSendA), 4);

    ASSERT_GE(attempts.size(), 3u);
    // The calls between the first open and UPD take no time on this clock, so the 1500 ms pause is
    // the whole distance.
    const std::uint64_t start = attempts[0] + 1500;
    EXPECT_EQ(attempts[1], start);
    // Each failed attempt takes the 3000 ms of WaitReady and the 1000 ms pause.
    EXPECT_EQ(attempts[2] - attempts[1], 4000u);
    EXPECT_LE(attempts.back() - start, 60000u);
    // Together with the line above: the last attempt starts within the limit and one more would
    // not. A start at 60000 ms meets both, since the next would come at 64000 ms.
    EXPECT_GT(attempts.back() + 4000 - start, 60000u);
    EXPECT_EQ(LastCalls(3), (std::vector<std::wstring>{kCom1, L"WaitReady 3000", L"ClosePort"}));
    // One ClosePort for each attempt after the switch, hence the 1 taken off for the first open.
    // The last of them also ends the run, with no further close.
    EXPECT_EQ(std::count(telecom->Calls().begin(), telecom->Calls().end(), L"ClosePort"),
              static_cast<std::ptrdiff_t>(attempts.size() - 1));
}

TEST_F(Reconnect, TerminalThatComesBackIsIdentifiedAgain)
{
    FailWhen([this](const std::wstring& call) {
        if (call != kCom1)
            return false;
        attempts.push_back(clock.now);
        // Attempts 2 to 4 fail and the fifth opens the port. Three failures give the three pauses
        // of 1000 ms after the first one of 1500 ms.
        return attempts.size() >= 2 && attempts.size() <= 4;
    });

    EXPECT_EQ(Run(kSendA), 0);

    EXPECT_EQ(clock.sleeps, (std::vector<unsigned>{1500, 1000, 1000, 1000}));
    EXPECT_EQ(attempts.size(), 5u);
    // The remaining replies are used after the reconnect: the new identification is accepted and
    // the file goes through as in an ordinary run.
    EXPECT_EQ(out.text, kStarting + kUpdateA + L"Update successfull!\n");
}

}  // namespace
