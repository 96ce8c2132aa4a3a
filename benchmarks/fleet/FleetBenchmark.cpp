// Many terminals at once through the real programs: dravlink.exe /p for each terminal,
// telecom.dll, termsim.exe. All runs share one program folder and one project, as a
// batch that serves a multi-slot cradle does.
//
// Over a paced serial cable (11,520 bytes/s each way, 5 ms, one cable per terminal):
// the upload of one 20,000-row wares directory and the download of a 20,000-line
// journal, to and from 8 terminals at once against 1. On loopback without pacing: 8 at
// once against the same 8 one after another. Beside them the peak working set of every
// dravlink.exe. Times are wall times from the start of the first program to the end of
// the last, Wine's start included, as a batch sees them; over a cable the longest
// link time beside them.
//
// Then the fleet window's way in this one process: CFleet's worker threads, each with its
// own connection and telecom.dll instance, upload and download on loopback with 1 row and
// with 8; the growth of this process's working set during each run beside that of the
// dravlink.exe runs, and the time of the 8 rows beside the 8 dravlink.exe at once.
//
// FLEET_BENCHMARK_THREADS_ONLY=1 runs only the worker threads' part.
#include "settings/Settings.h"
#include "fleet/Fleet.h"
#include "fleet/JournalFileName.h"
#include "catalog/ProjectFiles.h"

#include "PacingProxy.h"
#include "Programs.h"
#include "ProgramFolder.h"
#include "RealisticData.h"
#include "TempFolder.h"
#include "TermSim.h"
#include "util/CodePage.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

constexpr int kFleet = 8;
constexpr int kWares = 20000;
constexpr int kJournalLines = 20000;
constexpr unsigned kSeed = 24;
constexpr unsigned long kRunLimitMs = 20 * 60 * 1000;
constexpr DWORD kSampleMs = 100;
constexpr DWORD kOwnSampleMs = 20;

enum class ExchangeKind { Upload, Journal };

const char* Name(ExchangeKind kind)
{
    return kind == ExchangeKind::Upload ? "upload" : "journal";
}

// What one group of runs measured.
struct Measurement {
    bool ok = false;
    std::string failure;
    double seconds = 0;                   // first start to last end
    double linkSeconds = 0;               // over a cable: the longest link of the runs
    std::vector<SIZE_T> peakWorkingSets;  // one per dravlink.exe, in bytes
    // Worker threads in this process: peak over the value just before the run.
    SIZE_T workingSetGrowth = 0;
    SIZE_T privateGrowth = 0;
    bool privateReported = false;  // Wine's counter of private bytes reads 0
};

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The journal as the PC writes it from the simulator's (UTF-8, LF): Windows-1251, CR LF.
std::string JournalOnThePc(const std::string& terminalJournal)
{
    std::wstring lines;
    for (const wchar_t c : util::FromCodePage(terminalJournal, CP_UTF8))
        lines += c == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, c);
    return util::ToCodePage(lines, 1251);
}

size_t CountLines(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

SIZE_T PeakWorkingSet(HANDLE process)
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    return ::GetProcessMemoryInfo(process, &counters, sizeof(counters)) ? counters.PeakWorkingSetSize : 0;
}

// The program folder with one project for every run; the settings name a port where
// nothing listens, so only /p can reach a terminal.
class Loader {
public:
    bool Prepare(std::string& failure)
    {
        std::wstring project;
        if (!MakeProgramFolderWithProject(m_folder, project, failure))
            return false;
        m_folder.Write(L"files\\wares.ux7", WaresDirectory(kSeed, kWares));
        if (!settings::WriteText(m_folder.File(L"dravlink.ini"), settings::kConfig, project) ||
            !settings::WriteText(m_folder.File(L"dravlink.ini"), settings::kPort, L"tcp:127.0.0.1:1")) {
            failure = "the settings could not be written";
            return false;
        }
        return true;
    }
    std::wstring Program() const { return m_folder.File(L"dravlink.exe"); }
    std::wstring DataFile(const std::wstring& name) const { return m_folder.File(L"files\\" + name); }
    std::wstring DataFolder() const { return m_folder.File(L"files\\"); }

private:
    TempFolder m_folder;
};

// One simulated terminal, behind a cable of its own or reached directly.
struct Terminal {
    TempFolder folder;
    std::unique_ptr<TermSim> simulator;
    std::unique_ptr<PacingProxy> cable;
    std::string journal;

    std::wstring PortText() const { return cable ? cable->PortText() : simulator->PortText(); }
};

// Starts the runs of the given terminals at once, waits for all of them and samples their
// peak working sets while they run (and once more at the end, where the system still
// tells it for an ended process).
Measurement RunAtOnce(const Loader& loader, ExchangeKind kind, const std::vector<Terminal*>& terminals, int firstNumber)
{
    Measurement result;
    std::vector<std::unique_ptr<ChildProcess>> runs;
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < terminals.size(); ++i) {
        const std::wstring number = std::to_wstring(firstNumber + static_cast<int>(i));
        const std::wstring keys = kind == ExchangeKind::Upload ? L"/w wares.ux7" : L"/j journal_" + number + L".txt";
        runs.push_back(std::make_unique<ChildProcess>());
        if (!runs.back()->Start(loader.Program(),
                                L"/x report_" + number + L".txt /p " + terminals[i]->PortText() + L" " + keys, nullptr,
                                nullptr, nullptr)) {
            result.failure = "dravlink.exe did not start";
            return result;
        }
    }
    result.peakWorkingSets.assign(runs.size(), 0);
    std::vector<bool> ended(runs.size(), false);
    std::vector<DWORD> exitCodes(runs.size(), 0);
    for (;;) {
        bool running = false;
        for (size_t i = 0; i < runs.size(); ++i) {
            result.peakWorkingSets[i] = std::max(result.peakWorkingSets[i], PeakWorkingSet(runs[i]->Handle()));
            if (!ended[i])
                ended[i] = runs[i]->Wait(0, exitCodes[i]);
            running = running || !ended[i];
        }
        if (!running)
            break;
        if (SecondsSince(start) * 1000 > kRunLimitMs) {
            result.failure = "a run did not end in time";
            return result;
        }
        ::Sleep(kSampleMs);
    }
    result.seconds = SecondsSince(start);
    for (const Terminal* terminal : terminals)
        if (terminal->cable)
            result.linkSeconds = std::max(result.linkSeconds, terminal->cable->Counts().linkSeconds);

    for (size_t i = 0; i < runs.size(); ++i) {
        const std::wstring number = std::to_wstring(firstNumber + static_cast<int>(i));
        if (exitCodes[i] != 0) {
            result.failure = "a run ended with " + std::to_string(exitCodes[i]) + ": " +
                             ReadFileBytes(loader.DataFile(L"report_" + number + L".txt"));
            return result;
        }
        if (kind == ExchangeKind::Upload) {
            const size_t taken = CountLines(ReadFileBytes(terminals[i]->simulator->StateFile(L"wares.txt")));
            if (taken != static_cast<size_t>(kWares)) {
                result.failure = "a terminal took " + std::to_string(taken) + " wares";
                return result;
            }
        } else if (ReadFileBytes(loader.DataFile(L"journal_" + number + L".txt")) !=
                   JournalOnThePc(terminals[i]->journal)) {
            result.failure = "a journal differs from the terminal's";
            return result;
        }
    }
    result.ok = true;
    return result;
}

// The device id of the fleet's terminal i: the fleet names each journal file after it.
std::string DeviceId(int i)
{
    return "FLEET-" + std::to_string(i + 1);
}

// A fleet of terminals, each with its own journal and device id; paced ones each behind
// a cable.
std::vector<std::unique_ptr<Terminal>> StartTerminals(int count, bool paced, std::string& failure)
{
    std::vector<std::unique_ptr<Terminal>> terminals;
    for (int i = 0; i < count; ++i) {
        auto terminal = std::make_unique<Terminal>();
        terminal->simulator =
            std::make_unique<TermSim>(terminal->folder, "sync_polls=0\ndevice=" + DeviceId(i) + "\n");
        if (!terminal->simulator->Listening()) {
            failure = "a simulator did not start";
            return {};
        }
        terminal->journal = TerminalJournal(kSeed + static_cast<unsigned>(i), kJournalLines, kWares);
        WriteFileBytes(terminal->simulator->StateFile(L"journal.txt"), terminal->journal);
        if (paced) {
            terminal->cable = std::make_unique<PacingProxy>(terminal->simulator->Port(), kSerial115200,
                                                            std::chrono::milliseconds(kRunLimitMs + 60000));
            if (terminal->cable->Port() == 0) {
                failure = "a cable has no port";
                return {};
            }
        }
        terminals.push_back(std::move(terminal));
    }
    return terminals;
}

std::vector<Terminal*> Pointers(const std::vector<std::unique_ptr<Terminal>>& terminals, size_t first, size_t count)
{
    std::vector<Terminal*> chosen;
    for (size_t i = first; i < first + count; ++i)
        chosen.push_back(terminals[i].get());
    return chosen;
}

void Report(const char* what, const Measurement& m)
{
    if (m.ok)
        std::fprintf(stderr, "fleet benchmark: %s: %.1f s\n", what, m.seconds);
    else
        std::fprintf(stderr, "fleet benchmark: %s FAILED: %s\n", what, m.failure.c_str());
}

// One exchange over the cable: one terminal alone, eight at once, and one alone again; the
// faster of the two alone counts, so that a busy moment of the shared machine does not
// flatter the eight.
struct CableCase {
    ExchangeKind kind;
    Measurement one;
    Measurement fleet;
    std::pair<double, double> oneTimes;  // both runs alone
};

// One exchange on loopback: eight one after another, then the same eight at once.
struct LoopbackCase {
    ExchangeKind kind;
    Measurement inTurn;  // seconds summed, working sets of all eight
    Measurement fleet;
};

CableCase MeasureCable(const Loader& loader, ExchangeKind kind, int& number)
{
    CableCase c{kind, {}, {}, {}};
    std::string failure;
    const auto terminals = StartTerminals(kFleet + 2, true, failure);
    if (terminals.empty()) {
        c.one.failure = c.fleet.failure = failure;
        return c;
    }
    c.one = RunAtOnce(loader, kind, Pointers(terminals, 0, 1), number++);
    Report((std::string(Name(kind)) + ", cable, 1 terminal").c_str(), c.one);
    c.fleet = RunAtOnce(loader, kind, Pointers(terminals, 1, kFleet), number);
    number += kFleet;
    Report((std::string(Name(kind)) + ", cable, 8 at once").c_str(), c.fleet);
    const Measurement again = RunAtOnce(loader, kind, Pointers(terminals, kFleet + 1, 1), number++);
    Report((std::string(Name(kind)) + ", cable, 1 terminal again").c_str(), again);
    c.oneTimes = {c.one.seconds, again.seconds};
    if (again.ok && (!c.one.ok || again.seconds < c.one.seconds))
        c.one = again;
    return c;
}

LoopbackCase MeasureLoopback(const Loader& loader, ExchangeKind kind, int& number)
{
    LoopbackCase c{kind, {}, {}};
    std::string failure;
    const auto terminals = StartTerminals(kFleet, false, failure);
    if (terminals.empty()) {
        c.inTurn.failure = c.fleet.failure = failure;
        return c;
    }
    c.inTurn.ok = true;
    for (size_t i = 0; i < kFleet && c.inTurn.ok; ++i) {
        const Measurement one = RunAtOnce(loader, kind, Pointers(terminals, i, 1), number++);
        c.inTurn.ok = one.ok;
        c.inTurn.failure = one.failure;
        c.inTurn.seconds += one.seconds;
        c.inTurn.peakWorkingSets.insert(c.inTurn.peakWorkingSets.end(), one.peakWorkingSets.begin(),
                                        one.peakWorkingSets.end());
    }
    Report((std::string(Name(kind)) + ", loopback, 8 one after another").c_str(), c.inTurn);
    c.fleet = RunAtOnce(loader, kind, Pointers(terminals, 0, kFleet), number);
    number += kFleet;
    Report((std::string(Name(kind)) + ", loopback, 8 at once").c_str(), c.fleet);
    return c;
}

double Mebibytes(SIZE_T bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// This process's memory while the fleet's workers run: the current working set and
// private bytes, sampled on a thread of its own. PeakWorkingSetSize cannot serve here,
// as it holds the peak of the process's whole life, earlier runs included.
class OwnMemorySampler {
public:
    OwnMemorySampler()
    {
        Sample(m_baseWorkingSet, m_basePrivate);
        m_peakWorkingSet = m_baseWorkingSet;
        m_peakPrivate = m_basePrivate;
        m_thread.Reset(::CreateThread(nullptr, 0, &OwnMemorySampler::Sampling, this, 0, nullptr));
    }
    ~OwnMemorySampler() { Finish(); }
    OwnMemorySampler(const OwnMemorySampler&) = delete;
    OwnMemorySampler& operator=(const OwnMemorySampler&) = delete;

    bool Started() const { return static_cast<bool>(m_thread); }
    // Stops the sampling, takes one last sample and gives the growth over the values
    // just before the run.
    void Finish()
    {
        if (m_thread) {
            m_done = true;
            ::WaitForSingleObject(m_thread.Get(), INFINITE);
            m_thread.Reset();
            Update();
        }
    }
    SIZE_T WorkingSetGrowth() const { return m_peakWorkingSet - m_baseWorkingSet; }
    SIZE_T PrivateGrowth() const { return m_peakPrivate - m_basePrivate; }
    bool PrivateReported() const { return m_basePrivate > 0; }

private:
    static void Sample(SIZE_T& workingSet, SIZE_T& privateBytes)
    {
        PROCESS_MEMORY_COUNTERS_EX counters = {};
        counters.cb = sizeof(counters);
        workingSet = privateBytes = 0;
        if (::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                   sizeof(counters))) {
            workingSet = counters.WorkingSetSize;
            privateBytes = counters.PrivateUsage;
        }
    }
    void Update()
    {
        SIZE_T workingSet = 0;
        SIZE_T privateBytes = 0;
        Sample(workingSet, privateBytes);
        m_peakWorkingSet = std::max(m_peakWorkingSet, workingSet);
        m_peakPrivate = std::max(m_peakPrivate, privateBytes);
    }
    static DWORD WINAPI Sampling(void* self)
    {
        auto& sampler = *static_cast<OwnMemorySampler*>(self);
        while (!sampler.m_done) {
            sampler.Update();
            ::Sleep(kOwnSampleMs);
        }
        return 0;
    }

    SIZE_T m_baseWorkingSet = 0;
    SIZE_T m_basePrivate = 0;
    SIZE_T m_peakWorkingSet = 0;
    SIZE_T m_peakPrivate = 0;
    std::atomic<bool> m_done{false};
    util::CHandle m_thread;
};

std::string Utf8(const std::wstring& text)
{
    return util::ToCodePage(text, CP_UTF8);
}

// One run of the fleet in this process on the given terminals (every row ticked), as the
// fleet window starts it, with this process's memory sampled while its workers run.
// Every path the fleet's exchanges take points into the loader's data folder, so the
// rows upload the same wares file as dravlink.exe /w and their journals land beside
// those of the runs.
ProjectFiles LoaderFiles(const Loader& loader)
{
    ProjectFiles files;
    files.dataFolder = loader.DataFolder();
    files.waresPath = loader.DataFile(L"wares.ux7");
    return files;
}

Measurement RunFleet(const Loader& loader, FleetOperation operation, const std::vector<Terminal*>& terminals)
{
    Measurement result;
    util::CHandle finished(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    CFleet fleet;
    fleet.SetCallbacks(nullptr, [&finished] { ::SetEvent(finished.Get()); });
    bool ready = static_cast<bool>(finished);
    for (size_t row = 0; row < terminals.size() && ready; ++row)
        ready = fleet.AddPort(terminals[row]->PortText()) && fleet.SetTicked(row, true);
    if (!ready) {
        result.failure = "the fleet could not be set up";
        return result;
    }
    FleetJob job;
    job.operation = operation;
    job.files = LoaderFiles(loader);
    job.directories.Set(DirectoryKind::Wares, operation == FleetOperation::Upload);

    OwnMemorySampler memory;
    if (!memory.Started()) {
        result.failure = "the memory sampler did not start";
        return result;
    }
    const auto start = std::chrono::steady_clock::now();
    if (!fleet.Start(job)) {
        result.failure = "the fleet did not start";
        return result;
    }
    const bool ended = ::WaitForSingleObject(finished.Get(), kRunLimitMs) == WAIT_OBJECT_0;
    if (!ended)
        fleet.Stop();
    fleet.Wait();
    result.seconds = SecondsSince(start);
    memory.Finish();
    result.workingSetGrowth = memory.WorkingSetGrowth();
    result.privateGrowth = memory.PrivateGrowth();
    result.privateReported = memory.PrivateReported();
    if (!ended) {
        result.failure = "the fleet's run did not end in time";
        return result;
    }

    for (size_t row = 0; row < terminals.size(); ++row) {
        const FleetRow shown = fleet.Row(row);
        if (shown.resultCode != 0 || shown.state != RowState::Succeeded) {
            result.failure = "a row ended with " + std::to_string(shown.resultCode) + ": " + Utf8(shown.resultText);
            return result;
        }
        if (operation == FleetOperation::Upload) {
            const size_t taken = CountLines(ReadFileBytes(terminals[row]->simulator->StateFile(L"wares.txt")));
            if (taken != static_cast<size_t>(kWares)) {
                result.failure = "a terminal took " + std::to_string(taken) + " wares";
                return result;
            }
        } else if (operation == FleetOperation::DownloadJournals &&
                   ReadFileBytes(loader.DataFile(JournalFileName(shown.deviceId))) !=
                       JournalOnThePc(terminals[row]->journal)) {
            result.failure = "a journal differs from the terminal's";
            return result;
        }
    }
    result.ok = true;
    return result;
}

// The fleet window's way for one exchange: 1 row, then 8 rows, on loopback.
struct ThreadCase {
    ExchangeKind kind;
    Measurement one;
    Measurement fleet;
};

std::vector<ThreadCase> MeasureThreads(const Loader& loader)
{
    std::vector<ThreadCase> cases;
    std::string failure;
    const auto terminals = StartTerminals(kFleet, false, failure);
    // The first exchange of the process loads telecom.dll and Winsock and looks the
    // component up in the registry: once per process, whatever the number of rows, so
    // one identification of every row goes before the measured runs.
    Measurement warmUp;
    warmUp.failure = failure;
    if (!terminals.empty())
        warmUp = RunFleet(loader, FleetOperation::Identify, Pointers(terminals, 0, kFleet));
    if (warmUp.ok)
        std::fprintf(stderr, "fleet benchmark: threads, first identification of 8 rows: working set +%.1f MiB\n",
                     Mebibytes(warmUp.workingSetGrowth));
    else
        Report("threads, first identification of 8 rows", warmUp);
    for (const ExchangeKind kind : {ExchangeKind::Upload, ExchangeKind::Journal}) {
        ThreadCase c{kind, {}, {}};
        const FleetOperation operation =
            kind == ExchangeKind::Upload ? FleetOperation::Upload : FleetOperation::DownloadJournals;
        if (!warmUp.ok) {
            c.one.failure = c.fleet.failure = warmUp.failure;
        } else {
            c.one = RunFleet(loader, operation, Pointers(terminals, 0, 1));
            Report((std::string(Name(kind)) + ", threads, 1 row").c_str(), c.one);
            c.fleet = RunFleet(loader, operation, Pointers(terminals, 0, kFleet));
            Report((std::string(Name(kind)) + ", threads, 8 rows").c_str(), c.fleet);
        }
        cases.push_back(c);
    }
    return cases;
}

struct Goal {
    std::string text;
    std::string goal;
    bool measured;
    double value;
    bool met;
};

void PrintGoals(const std::vector<Goal>& goals)
{
    std::printf("\n%-58s %10s %10s  %s\n", "goal", "wanted", "measured", "");
    for (const Goal& g : goals) {
        char value[24] = "-";
        if (g.measured)
            std::snprintf(value, sizeof(value), "%.2fx", g.value);
        std::printf("%-58s %10s %10s  %s\n", g.text.c_str(), g.goal.c_str(), value,
                    !g.measured ? "not measured" : g.met ? "met" : "NOT met");
    }
}

}  // namespace

int wmain()
{
    std::printf("seed %u; one wares directory of %d rows for every terminal, journals of %d lines (one per "
                "terminal); cable %.0f bytes/s each way, %lld ms\n",
                kSeed, kWares, kJournalLines, kSerial115200.bytesPerSecond,
                static_cast<long long>(kSerial115200.delay.count()));
    std::fflush(stdout);

    Loader loader;
    std::string failure;
    if (!loader.Prepare(failure)) {
        std::printf("%s\n", failure.c_str());
        return 1;
    }
    const char* const threadsOnly = std::getenv("FLEET_BENCHMARK_THREADS_ONLY");
    const bool programs = !threadsOnly || std::string(threadsOnly) != "1";
    int number = 1;
    std::vector<CableCase> cable;
    std::vector<LoopbackCase> loopback;
    if (programs) {
        for (const ExchangeKind kind : {ExchangeKind::Upload, ExchangeKind::Journal})
            cable.push_back(MeasureCable(loader, kind, number));
        for (const ExchangeKind kind : {ExchangeKind::Upload, ExchangeKind::Journal})
            loopback.push_back(MeasureLoopback(loader, kind, number));
    }
    const std::vector<ThreadCase> threads = MeasureThreads(loader);

    std::printf("\n%-9s %-8s %-22s %9s %8s %8s  %s\n", "link", "exchange", "runs", "seconds", "link s", "ratio",
                "peak working set of each dravlink.exe, MiB");
    auto sets = [](const Measurement& m) {
        std::string text;
        for (const SIZE_T bytes : m.peakWorkingSets) {
            char one[16];
            std::snprintf(one, sizeof(one), "%s%.1f", text.empty() ? "" : " ", Mebibytes(bytes));
            text += one;
        }
        return text;
    };
    auto row = [&](const char* link, ExchangeKind kind, const char* runs, const Measurement& m, const char* ratio) {
        char linkTime[16] = "-";
        if (m.linkSeconds > 0)
            std::snprintf(linkTime, sizeof(linkTime), "%.1f", m.linkSeconds);
        if (m.ok)
            std::printf("%-9s %-8s %-22s %9.1f %8s %8s  %s\n", link, Name(kind), runs, m.seconds, linkTime, ratio,
                        sets(m).c_str());
        else
            std::printf("%-9s %-8s %-22s %9s %8s %8s  failed: %s\n", link, Name(kind), runs, "-", "-", "-",
                        m.failure.c_str());
    };
    std::vector<Goal> goals;
    // The two rows of a case and its goal: the ratio of the slower way to the faster one.
    auto compare = [&](const char* link, ExchangeKind kind, const char* firstRuns, const Measurement& first,
                       const Measurement& fleet, double ratio, const char* goal, const char* wanted, bool met) {
        const bool both = first.ok && fleet.ok;
        char text[16] = "-";
        if (both)
            std::snprintf(text, sizeof(text), "%.2fx", ratio);
        row(link, kind, firstRuns, first, "");
        row(link, kind, "8 at once", fleet, text);
        goals.push_back({std::string(Name(kind)) + goal, wanted, both, both ? ratio : 0, both && met});
    };
    for (const CableCase& c : cable) {
        const double ratio = c.fleet.seconds / c.one.seconds;
        compare("115200", c.kind, "1 terminal (faster)", c.one, c.fleet, ratio,
                ", cable: time of 8 at once / time of 1", "<= 1.25x", ratio <= 1.25);
    }
    for (const LoopbackCase& c : loopback) {
        const double ratio = c.inTurn.seconds / c.fleet.seconds;
        compare("loopback", c.kind, "8 one after another", c.inTurn, c.fleet, ratio,
                ", loopback: 8 one after another / 8 at once", ">= 1.50x", ratio >= 1.5);
    }
    // Memory: the eight at once together against eight times the one alone.
    for (const CableCase& c : cable) {
        const bool both = c.one.ok && c.fleet.ok && !c.one.peakWorkingSets.empty() && c.one.peakWorkingSets[0] > 0;
        const SIZE_T sum = std::accumulate(c.fleet.peakWorkingSets.begin(), c.fleet.peakWorkingSets.end(), SIZE_T{0});
        const double ratio = both ? static_cast<double>(sum) / (kFleet * static_cast<double>(c.one.peakWorkingSets[0]))
                                  : 0;
        goals.push_back({std::string(Name(c.kind)) + ", cable: working sets of 8 at once / 8 x one", "< 1.00x", both,
                         ratio, ratio < 1.0});
    }
    std::printf("\nseconds: first start to last end, Wine's start included; link s: the longest link from the PC's\n"
                "connection to its end; ratio: cable, seconds of 8 at once / of 1; loopback, 8 one after another /\n"
                "8 at once\n");
    for (const CableCase& c : cable)
        std::printf("%s, cable, 1 terminal before and after the eight: %.1f s, %.1f s\n", Name(c.kind),
                    c.oneTimes.first, c.oneTimes.second);

    // The fleet window's worker threads in this process, on loopback.
    std::printf("\nfleet window's worker threads in this process (CFleet), loopback; growth of this process's\n"
                "working set (private bytes beside it) over its value just before the run\n");
    std::printf("%-8s %-6s %9s %14s %14s %8s\n", "exchange", "rows", "seconds", "working set", "private",
                "ratio");
    for (const ThreadCase& c : threads) {
        const bool both = c.one.ok && c.fleet.ok && c.one.workingSetGrowth > 0;
        const double ratio =
            both ? static_cast<double>(c.fleet.workingSetGrowth) / (kFleet * static_cast<double>(c.one.workingSetGrowth))
                 : 0;
        for (const Measurement* m : {&c.one, &c.fleet}) {
            const char* rows = m == &c.one ? "1" : "8";
            char ratioText[16] = "";
            if (m == &c.fleet && both)
                std::snprintf(ratioText, sizeof(ratioText), "%.2fx", ratio);
            char privateText[24] = "not reported";
            if (m->privateReported)
                std::snprintf(privateText, sizeof(privateText), "%.1f MiB", Mebibytes(m->privateGrowth));
            if (m->ok)
                std::printf("%-8s %-6s %9.1f %10.1f MiB %14s %8s\n", Name(c.kind), rows, m->seconds,
                            Mebibytes(m->workingSetGrowth), privateText, ratioText);
            else
                std::printf("%-8s %-6s %9s %14s %14s %8s  failed: %s\n", Name(c.kind), rows, "-", "-", "-", "-",
                            m->failure.c_str());
        }
        goals.push_back({std::string(Name(c.kind)) + ", threads: working-set growth of 8 rows / 8 x one", "< 1.00x",
                         both, ratio, ratio < 1.0});
    }
    std::printf("ratio: working-set growth of 8 rows / 8 x that of 1 row\n");
    // Both ways of serving eight terminals at once on loopback, side by side.
    for (const ThreadCase& c : threads) {
        char programsTime[24] = "not measured";
        for (const LoopbackCase& l : loopback)
            if (l.kind == c.kind && l.fleet.ok)
                std::snprintf(programsTime, sizeof(programsTime), "%.1f s", l.fleet.seconds);
        char threadsTime[24] = "failed";
        if (c.fleet.ok)
            std::snprintf(threadsTime, sizeof(threadsTime), "%.1f s", c.fleet.seconds);
        std::printf("%s, loopback, 8 at once: fleet window's threads %s, 8 dravlink.exe %s\n", Name(c.kind),
                    threadsTime, programsTime);
    }
    PrintGoals(goals);

    bool allOk = true;
    for (const CableCase& c : cable)
        allOk = allOk && c.one.ok && c.fleet.ok;
    for (const LoopbackCase& c : loopback)
        allOk = allOk && c.inTurn.ok && c.fleet.ok;
    for (const ThreadCase& c : threads)
        allOk = allOk && c.one.ok && c.fleet.ok;
    if (!allOk)
        std::printf("\nsome cases failed (see above)\n");
    return allOk ? 0 : 1;
}
