// Every step of every exchange in turn: the simulator answers that request NO, or
// drops the link at it. Each run must end with the code of that step, at once (no
// step waits for the component's time limit).
#include "exchange/DirectoryUpload.h"
#include "exchange/ExchangeCodes.h"
#include "exchange/JournalExchange.h"
#include "exchange/MaintenanceCommands.h"

#include "ExchangeTestSupport.h"
#include "RandomInput.h"
#include "TermSim.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>

namespace {

using exchange_tests::FilesIn;
using testing_support::MessageBoxRecorder;
using testing_support::TempFolder;
using testing_support::TermSim;
using testing_support::WriteFileBytes;

// One request of an exchange and the codes the exchange ends with when the terminal
// answers it NO or drops the link at it. On a version 2 link a data string's answer is
// read at a later call; where that changes the code, the version 2 codes say so.
struct Step {
    const char* request;  // as in the transcript; "DATA <time>" for the time stamp
    int codeWhenRefused;
    int codeWhenDropped;
    int codeWhenRefusedOnVersion2 = -1;  // -1: as on version 1
    int codeWhenDroppedOnVersion2 = -1;

    int Code(bool drop, int protocol) const
    {
        const int version2 = drop ? codeWhenDroppedOnVersion2 : codeWhenRefusedOnVersion2;
        if (protocol >= 2 && version2 >= 0)
            return version2;
        return drop ? codeWhenDropped : codeWhenRefused;
    }
};

using Exchange = std::function<int(const std::wstring& port)>;

// A step that is not reached in time would wait for the component's 10 s limit.
constexpr ULONGLONG kQuickMs = 4000;

// By default each step is refused and dropped on one of the three versions, drawn by the
// run's seed; DRAV_FULL_SWEEP=1 tries every step on every version.
bool TriedOnVersion(int protocol, const std::vector<Step>& steps, std::size_t index, bool drop)
{
    if (testing_support::FullSweep())
        return true;
    static const unsigned seed = testing_support::RunSeed("LinkFault");
    std::string key = std::to_string(seed) + (drop ? " drop" : " refuse") + std::to_string(index);
    for (const Step& step : steps)
        key += step.request;
    return static_cast<int>(std::hash<std::string>()(key) % 3) + 1 == protocol;
}

// Against a terminal of the protocol version the test is run for.
void WalkThroughEveryStep(int protocol, const std::vector<Step>& steps, const Exchange& exchange,
                          const std::function<void(const TermSim&)>& prepare = nullptr)
{
    for (size_t index = 0; index < steps.size(); ++index) {
        const Step& step = steps[index];
        for (const bool drop : {false, true}) {
            if (!TriedOnVersion(protocol, steps, index, drop))
                continue;
            SCOPED_TRACE(std::string(drop ? "drop at " : "refuse ") + step.request + " (request " +
                         std::to_string(index + 1) + ")");
            TempFolder folder;
            const std::string scenario =
                (drop ? "drop_after=" : "refuse_request=") + std::to_string(index + 1) + "\n";
            TermSim terminal(folder, scenario, L"--protocol " + std::to_wstring(protocol));
            ASSERT_TRUE(terminal.Listening());
            if (prepare)
                prepare(terminal);
            MessageBoxRecorder messages;

            const ULONGLONG start = ::GetTickCount64();
            const int code = exchange(terminal.PortText());
            const ULONGLONG elapsed = ::GetTickCount64() - start;

            EXPECT_EQ(code, step.Code(drop, protocol));
            EXPECT_LT(elapsed, kQuickMs);
            const std::vector<std::string> requests = terminal.Requests();
            ASSERT_GT(requests.size(), index);
            const std::string seen = requests[index];
            EXPECT_EQ(seen.compare(0, 7, "DATA 20") == 0 && seen.size() == 19 ? "DATA <time>" : seen, step.request);
        }
    }
}

// The whole matrix against terminals of versions 1, 2 and 3 (version 2 compressed).
class LinkFault : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { ASSERT_FALSE(folder.Path().empty()); }
    TempFolder folder;
    ProjectFiles files = FilesIn(folder);
};

INSTANTIATE_TEST_SUITE_P(Protocol, LinkFault, ::testing::Values(1, 2, 3));

TEST_P(LinkFault, CDirectoryUpload)
{
    WriteFileBytes(files.operationsPath, "5;3;Shipping;1;29\r\n");
    const std::vector<Step> steps = {
        {"PING 3", 4, 4},  {"CMD 303", 4, 4}, {"DATA <time>", 4, 4}, {"CMD 002", 4, 4},
        {"CMD 111", 4, 4}, {"DATA 5;3;Shipping;1;29", 4, 4},        {"END", 0, 4},
        {"CMD 003", 4, 4}, {"RECV", 4, 4},    {"RECV", 4, 4},        {"RECV", 4, 4},
        {"RECV", 4, 4},    {"CMD 004", 0, 0},
    };
    WalkThroughEveryStep(GetParam(), steps, [this](const std::wstring& port) {
        CDirectoryUpload upload;
        upload.SetObserver(testing_support::ShownMessages());
        upload.SetPause([](unsigned long) {});
        upload.Select(DirectoryKind::Operations);
        return upload.UploadDirectories(port, files);
    });
}

TEST_P(LinkFault, JournalDownload)
{
    const std::vector<Step> steps = {
        {"PING 3", 4, 4},  {"CMD 998", 4, 4}, {"RECV", 4, 4}, {"CMD 999", 4, 4}, {"CMD 303", 4, 4},
        {"DATA <time>", 4, 4}, {"CMD 020", 4, 4}, {"RECV", 4, 4}, {"CMD 021", 4, 4}, {"RECV", 4, 4},
        {"RECV", 4, 4},    {"CMD 004", 0, 0},
    };
    WalkThroughEveryStep(
        GetParam(), steps,
        [this](const std::wstring& port) {
            CJournalExchange journal;
            journal.SetObserver(testing_support::ShownMessages());
            journal.SetPause([](unsigned long) {});
            return journal.DownloadJournal(port, files.journalPath, false, false, FilterSet(), true);
        },
        [](const TermSim& terminal) { WriteFileBytes(terminal.StateFile(L"journal.txt"), "4600001;1;5\n"); });
}

TEST_P(LinkFault, JournalFilters)
{
    // The version is asked for with results ignored: a lost reply reads as too old. The
    // wait after the values is not looked at on version 1; on version 2 it reads the
    // last value's answer, so its failure counts.
    const std::vector<Step> steps = {
        {"PING 3", 4, 4}, {"CMD --s", 57, 57}, {"RECV", 57, 57}, {"CMD 408", 4, 4}, {"DATA A-7", 4, 4},
        {"PING", 0, 0, 4, 4},
    };
    WalkThroughEveryStep(GetParam(), steps, [](const std::wstring& port) {
        CJournalExchange journal;
        journal.SetObserver(testing_support::ShownMessages());
        FilterSet ware;
        ware.active = true;
        ware.ware = L"A-7";
        return journal.SetJournalFilters(port, ware);
    });
}

TEST_P(LinkFault, MaintenanceCommands)
{
    CDirectoryUpload exchange;
    exchange.SetObserver(testing_support::ShownMessages());
    WalkThroughEveryStep(GetParam(), {{"PING 3", 4, 4}, {"CMD 001", 4, 4}},
                         [&exchange](const std::wstring& port) { return ClearJournal(exchange, port); });

    // The value's own result is not looked at; the wait after it tells a lost link, and
    // on version 2 also a refused value, whose answer it reads.
    SelectionSet address;
    address.address = {true, 12};
    WalkThroughEveryStep(GetParam(),
                         {{"PING 3", 4, 4}, {"CMD 885", 4, 4}, {"DATA 12", 0, 4, 4, 4}, {"PING", 4, 4}},
                         [&](const std::wstring& port) { return SetCurrentSelection(exchange, port, address); });

    WalkThroughEveryStep(
        GetParam(), {{"PING 3", 4, 4}, {"CMD 303", 4, 4}, {"DATA <time>", 4, 4}, {"CMD 1F2", 4, 4}, {"RECV", 4, 4}, {"RECV", 4, 4}},
        [&exchange, this](const std::wstring& port) {
            return DownloadInfoTable(exchange, port, files.infoTablePath);
        },
        [](const TermSim& terminal) { WriteFileBytes(terminal.StateFile(L"info.txt"), "line\n"); });
}

}  // namespace
