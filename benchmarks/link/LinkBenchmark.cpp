// The link as operators have it, through the real programs: dravlink.exe uploads a
// wares directory (/w ... /x) and downloads the journal (/j ... /x), dravpush_pc.exe
// delivers a 1 MB file half text and half random bytes (and, alone, its text half),
// all through telecom.dll to termsim.exe, over a pacing proxy that plays a serial
// cable at 115,200 baud (11,520 bytes/s each way, 5 ms) and over loopback (the proxy
// unpaced, counting only). Every link protocol version the simulator speaks, side by
// side in one run; a version it refuses is skipped with a line.
//
// The cable cases run at once, each on a cable of its own: the line, not the machine,
// sets their pace (LINK_BENCHMARK_ONE_AT_A_TIME=1 runs them one after another). The
// loopback cases run one at a time, best of five (a link of a fifth of a second varies
// by a tenth from run to run); LINK_BENCHMARK_LOOPBACK_ONLY=1 runs only them. Times are
// the link's (from the PC's connection to the end of the link), so that starting a
// program under Wine does not count; the run's whole time is printed beside it.
#include "settings/Settings.h"
#include "config/ConfigProject.h"
#include "sqlite/SQLiteConnection.h"

#include "PacingProxy.h"
#include "Programs.h"
#include "RealisticData.h"
#include "TempFolder.h"
#include "TermSim.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace testing_support;

// The versions to measure: the simulator's --protocol values.
const int kVersions[] = {1, 2, 3};
// The version that "ratio v2" and the v3/v2 goals divide by. If its case was not run or failed,
// those cells stay "-".
constexpr int kBaseVersion = 2;
// One seed for each generator, so the versions that share a Sample are given the same data to
// move.
constexpr unsigned kSeed = 23;
constexpr int kLoopbackRounds = 5;
// 900,000 ms for one run of a program. The proxy gets a minute more (see Measure), so the
// program's limit is the first to run out.
constexpr unsigned long kRunLimitMs = 15 * 60 * 1000;

enum class ExchangeKind { Upload, Journal, Push };

// An exchange is known by its address in kExchanges: Find compares pointers, so a copy of an
// element would match no case.
struct Exchange {
    const char* name;
    ExchangeKind kind;
    bool textOnly;  // dravpush_pc: the text half of the mixed file alone
};

// kGoals refers to these by index, 0 to 3. Adding or moving a row above another shifts the goals
// to a different exchange without any compile error.
const Exchange kExchanges[] = {
    {"upload", ExchangeKind::Upload, false},
    {"journal", ExchangeKind::Journal, false},
    {"dravpush mixed", ExchangeKind::Push, false},
    {"dravpush text", ExchangeKind::Push, true},
};

// Like Exchange, compared by address: cases and goals must point at kCable or kLoopback
// themselves.
struct Link {
    const char* name;
    LineSpeed speed;
};

const Link kCable{"115200", kSerial115200};
// PrintTable takes bytesPerSecond above zero as the sign of a paced line and leaves "line use" and
// "xcable" at "-" for any other.
const Link kLoopback{"loopback", LineSpeed{}};

// How much data a case moves.
struct Sample {
    int wares;
    int journal;
    std::size_t mixedBytes;
};

// 1 << 20 is 1,048,576 bytes; the text-only push sends half of it, 524,288. Version 1's 100 << 10
// is 102,400.
const Sample kFull{20000, 20000, 1 << 20};
// Version 1 pays a round trip a record: it moves a tenth (a rate, whatever the size).
const Sample kVersionOne{2000, 2000, 100 << 10};

Sample SampleFor(int version)
{
    return version == 1 ? kVersionOne : kFull;
}

// Three states matter: ok; failed, with a text in failure; and untouched, with neither. The
// loopback rounds in wmain rely on telling the last two apart, so a failure text must not be
// empty.
struct Result {
    bool ok = false;
    std::string failure;
    long records = 0;  // 0: not counted in records (files)
    // The size of the file on the PC's side. For the journal that is the Windows-1251 file with CR
    // LF, not the terminal's UTF-8 one.
    std::size_t fileBytes = 0;
    double runSeconds = 0;
    LineCounts counts;

    // Meaningful only when ok is set, since Measure refuses a linkSeconds of zero or less before
    // setting it. Example: 1,152,000 bytes in 50 s give 23,040 bytes/s.
    double FileRate() const { return fileBytes / counts.linkSeconds; }
    double RecordRate() const { return records / counts.linkSeconds; }
};

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    // The steady clock, so a change of the system time during a run of many minutes cannot distort
    // the result.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Utf8(const std::wstring& text)
{
    // The first call only asks for the size. The length is passed explicitly, so no terminating
    // zero is counted or written, and an empty text gives 0 and an empty string.
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                          nullptr);
    return bytes;
}

// The journal as the PC writes it from the terminal's: Windows-1251, CR LF.
std::string JournalOnThePc(const std::string& terminalJournal)
{
    // The size comes back in UTF-16 units, fewer than the bytes wherever the text holds Cyrillic.
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, terminalJournal.data(),
                                           static_cast<int>(terminalJournal.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, terminalJournal.data(), static_cast<int>(terminalJournal.size()), text.data(),
                          size);
    // Line ends are widened before the conversion: "A\nB\n" grows from 4 characters to 6. A CR
    // already in the input would be kept, giving CR CR LF, so the terminal's journal has to use
    // bare LF.
    std::wstring lines;
    for (const wchar_t c : text)
        lines += c == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, c);
    // Windows-1251 takes one byte a character; a character it lacks is replaced without an error,
    // as the flags are 0.
    const int bytes = ::WideCharToMultiByte(1251, 0, lines.data(), static_cast<int>(lines.size()), nullptr, 0,
                                            nullptr, nullptr);
    std::string journal(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(1251, 0, lines.data(), static_cast<int>(lines.size()), journal.data(), bytes, nullptr,
                          nullptr);
    return journal;
}

std::size_t CountLines(const std::string& text)
{
    // Counts line feeds, so a last line without one is not counted.
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A program folder of dravlink.exe with a project whose port is the proxy's.
std::wstring PrepareLoader(const TempFolder& folder, const std::wstring& port)
{
    // Each case gets its own copy of the program, since dravlink.ini is written beside it and
    // cases running at once need different ports. An empty path returned from here or below means
    // failure; Measure checks for it.
    for (const wchar_t* file : {L"dravlink.exe", L"sqlite_dll.dll", L"KorvanetFMT.db"})
        if (!::CopyFileW((ProgramFolder() + file).c_str(), folder.File(file).c_str(), FALSE))
            return std::wstring();
    const std::wstring project = folder.File(L"shop.kvc");
    // The project layer is not made for threads: one project is made at a time.
    static std::mutex making;
    // Held until the function returns. The mutex is static, so it is shared by all worker threads;
    // only the copying above runs in parallel.
    const std::lock_guard<std::mutex> lock(making);
    // The SQLite layer may throw from here. The exception passes through, releasing the lock, and
    // Measure turns it into a failed result.
    CConfigProject maker;
    if (!maker.OpenTemplate(folder.File(L"KorvanetFMT.db")) || !maker.CreateProject(project))
        return std::wstring();
    // Closed before dravlink.exe is pointed at the same project file, so that this process no
    // longer has it open when the program starts.
    maker.Close();
    ::CreateDirectoryW(folder.File(L"files").c_str(), nullptr);
    // Both keys are needed: the first names the project made above, the second sends the program
    // to the proxy instead of a real port.
    if (!settings::WriteText(folder.File(L"dravlink.ini"), settings::kConfig, project) ||
        !settings::WriteText(folder.File(L"dravlink.ini"), settings::kPort, port))
        return std::wstring();
    return folder.File(L"dravlink.exe");
}

Result Fail(Result result, const std::string& failure)
{
    // The result is taken by value, so whatever was already filled in, such as the counts and the
    // run time, stays with the failure; ok is still false.
    result.failure = failure;
    return result;
}

// One exchange of one version over one link, checked to have moved everything.
Result Measure(const Exchange& exchange, int version, const Link& link, const Sample& sample)
{
    Result result;
    // The folders are declared before the simulator and the proxy, so they are destroyed after
    // them, when nothing is using the files any more.
    const TempFolder terminalFolder;
    const TempFolder pcFolder;
    const char* scenario = exchange.kind == ExchangeKind::Push ? "start_program=update\nsaving_waits=0\n"
                                                               : "sync_polls=0\n";
    const TermSim terminal(terminalFolder, scenario, L"--protocol " + std::to_wstring(version));
    if (!terminal.Listening())
        return Fail(result, "the simulator did not start");
    // The program is given the proxy's port and the proxy the simulator's, so the whole exchange
    // passes through the counting. The limit is 960,000 ms, against 900,000 for the program.
    PacingProxy proxy(terminal.Port(), link.speed, std::chrono::milliseconds(kRunLimitMs + 60000));
    if (proxy.Port() == 0)
        return Fail(result, "the proxy has no port");

    std::wstring program;
    std::wstring arguments;
    // Both stay empty for an upload, which is checked by counting lines instead.
    std::string expected;  // what must arrive
    std::wstring arrived;  // where
    if (exchange.kind == ExchangeKind::Push) {
        std::string file = MixedFile(kSeed, sample.mixedBytes);
        // Keeps the first half, which has to be the text part of what MixedFile makes: 1,048,576
        // bytes become 524,288.
        if (exchange.textOnly)
            file.resize(file.size() / 2);
        const std::wstring pcFile = pcFolder.Write(L"transfer.bin", file);
        program = ProgramFolder() + L"dravpush_pc.exe";
        arguments = L"/p " + proxy.PortText() + L" /u " + Quote(pcFile) + L" \\transfer.bin";
        result.fileBytes = file.size();
        expected = file;
        arrived = terminal.StateFile(L"transfer.bin");
    } else {
        try {
            // Measure may be running on a worker thread, where an exception that escapes ends the
            // whole benchmark. Caught here, it costs one case.
            program = PrepareLoader(pcFolder, proxy.PortText());
        } catch (const SQLite3::CSQLiteException& e) {
            return Fail(result, "the project could not be made: " + Utf8(e.Message()));
        }
        if (program.empty())
            return Fail(result, "the program folder could not be made");
        if (exchange.kind == ExchangeKind::Upload) {
            const std::string wares = WaresDirectory(kSeed, sample.wares);
            pcFolder.Write(L"files\\wares.ux7", wares);
            arguments = L"/w wares.ux7 /x";
            result.records = sample.wares;
            result.fileBytes = wares.size();
        } else {
            // The last argument is the full ware count even for version 1, whose journal is
            // shorter but is generated over the same 20,000 wares.
            const std::string journal = TerminalJournal(kSeed, sample.journal, kFull.wares);
            WriteFileBytes(terminal.StateFile(L"journal.txt"), journal);
            arguments = L"/j journal.txt /x";
            result.records = sample.journal;
            // The bytes to compare with are worked out here independently of dravlink.exe, so its
            // conversion is checked along with the transfer.
            expected = JournalOnThePc(journal);
            result.fileBytes = expected.size();
            arrived = pcFolder.File(L"files\\journal.txt");
        }
    }

    // Started after the folders, the project and the data are ready, so the run time covers the
    // program alone.
    const auto start = std::chrono::steady_clock::now();
    const ProgramRun run = RunProgram(program, arguments, kRunLimitMs);
    result.runSeconds = SecondsSince(start);
    // Stopped before the counts are read, so that they are final. They are stored ahead of the
    // checks, and a failed run keeps them too.
    proxy.Stop();
    result.counts = proxy.Counts();
    // finished is false both for a program that never started and for one that hit the limit;
    // started tells them apart.
    if (!run.finished)
        return Fail(result, run.started ? "the program did not end in time" : "the program did not start");
    if (run.exitCode != 0)
        return Fail(result, "the program ended with " + std::to_string(run.exitCode) + " " +
                                ReadFileBytes(pcFolder.File(L"files\\errors.txt")));
    // Only the number of wares is checked: 19,999 lines in the terminal's file where 20,000 were
    // sent is a failure, but the contents are not compared. The other exchanges are compared byte
    // for byte.
    if (exchange.kind == ExchangeKind::Upload) {
        const std::size_t taken = CountLines(ReadFileBytes(terminal.StateFile(L"wares.txt")));
        if (taken != static_cast<std::size_t>(sample.wares))
            return Fail(result, "the terminal took " + std::to_string(taken) + " wares");
    } else if (ReadFileBytes(arrived) != expected) {
        return Fail(result, "what arrived differs from what was sent");
    }
    // The rates and the line use divide by this time, so a run without a link must not become ok.
    if (result.counts.linkSeconds <= 0)
        return Fail(result, "no link was seen");
    result.ok = true;
    return result;
}

// The pointers lead to constants that live as long as the program, so cases can be copied freely.
struct Case {
    const Exchange* exchange;
    int version;
    const Link* link;
    Result result;
};

// The direction that carries the data.
const LineCount& DataDirection(const Case& c)
{
    // The result refers into the case passed in and must not outlive it.
    return c.exchange->kind == ExchangeKind::Journal ? c.result.counts.toPc : c.result.counts.toTerminal;
}

double LineUse(const Case& c)
{
    // 45 busy seconds in a link of 50 give 0.9, printed as 90.0%.
    return DataDirection(c).busySeconds / c.result.counts.linkSeconds;
}

const Case* Find(const std::vector<Case>& cases, const Exchange& exchange, int version, const Link& link)
{
    // Failed cases are passed over, so a pointer returned here always has rates that can be
    // divided. Null means not run or failed.
    for (const Case& c : cases)
        if (c.exchange == &exchange && c.version == version && c.link == &link && c.result.ok)
            return &c;
    return nullptr;
}

void PrintTable(const std::vector<Case>& cases)
{
    std::printf("\n%-3s %-9s %-15s %8s %10s %8s %7s %10s %10s %10s %10s %8s %7s %8s\n", "v", "link", "exchange",
                "records", "file B", "link s", "run s", "records/s", "file B/s", "wire PC>T", "wire T>PC", "line use",
                "xcable", "ratio v2");
    // Rows are grouped by link, then exchange; within a group they keep the order of cases, which
    // puts the versions in ascending order.
    for (const Link* link : {&kCable, &kLoopback})
        for (const Exchange& exchange : kExchanges)
            for (const Case& c : cases) {
                if (c.exchange != &exchange || c.link != link || !c.result.ok)
                    continue;
                const Result& r = c.result;
                const bool paced = link->speed.bytesPerSecond > 0;
                const Case* base = Find(cases, exchange, kBaseVersion, *link);
                // A cell that does not apply keeps its "-": records for files, line use and xcable
                // on loopback, the ratio without a base.
                char records[16] = "-", recordRate[16] = "-", use[16] = "-", cable[16] = "-", ratio[16] = "-";
                if (r.records) {
                    std::snprintf(records, sizeof(records), "%ld", r.records);
                    std::snprintf(recordRate, sizeof(recordRate), "%.0f", r.RecordRate());
                }
                if (paced) {
                    std::snprintf(use, sizeof(use), "%.1f%%", 100 * LineUse(c));
                    // Above 1 when the link packs the file into fewer bytes than it holds: 23,040
                    // file bytes/s on a cable of 11,520 print as 2.00.
                    std::snprintf(cable, sizeof(cable), "%.2f", r.FileRate() / link->speed.bytesPerSecond);
                }
                // The base is of the same exchange and link, so the base version's own row reads
                // 1.00x.
                if (base)
                    std::snprintf(ratio, sizeof(ratio), "%.2fx", r.FileRate() / base->result.FileRate());
                std::printf("%-3d %-9s %-15s %8s %10zu %8.2f %7.1f %10s %10.0f %10llu %10llu %8s %7s %8s\n",
                            c.version, link->name, exchange.name, records, r.fileBytes, r.counts.linkSeconds,
                            r.runSeconds, recordRate, r.FileRate(),
                            static_cast<unsigned long long>(r.counts.toTerminal.bytes),
                            static_cast<unsigned long long>(r.counts.toPc.bytes), use, cable, ratio);
            }
    std::printf("\nline use: busy time of the line in the direction of the data (PC>T for uploads and\n"
                "dravpush, T>PC for the journal) / link time; xcable: file bytes/s / the cable's %.0f bytes/s\n",
                kCable.speed.bytesPerSecond);
}

// The goals for version 3 beside what this run measured.
struct Goal {
    const char* text;
    const Exchange* exchange;
    const Link* link;
    // RatioToBase compares with the base version on the same link; TimesCable divides by the
    // link's byte rate, so it suits only a paced link; LineUseOfData is a fraction of 1 and is
    // printed in percent.
    enum { RatioToBase, TimesCable, LineUseOfData } measure;
    double least;
    // At exactly 1.00 the mixed push meets its goal and the text push does not.
    bool strictly = false;  // more than `least`, not equal
};

const Goal kGoals[] = {
    {"upload, cable: v3/v2 file bytes/s", &kExchanges[0], &kCable, Goal::RatioToBase, 3.0},
    {"upload, cable: v3 file bytes/s / cable rate", &kExchanges[0], &kCable, Goal::TimesCable, 2.0},
    {"journal, cable: v3/v2", &kExchanges[1], &kCable, Goal::RatioToBase, 2.3},
    {"dravpush 1 MB mixed, cable: v3/v2", &kExchanges[2], &kCable, Goal::RatioToBase, 1.0},
    {"dravpush text half, cable: v3/v2 (faster)", &kExchanges[3], &kCable, Goal::RatioToBase, 1.0, true},
    {"upload, loopback: v3/v2", &kExchanges[0], &kLoopback, Goal::RatioToBase, 0.9},
    {"journal, loopback: v3/v2", &kExchanges[1], &kLoopback, Goal::RatioToBase, 0.9},
    {"dravpush mixed, loopback: v3/v2", &kExchanges[2], &kLoopback, Goal::RatioToBase, 0.9},
    {"dravpush text, loopback: v3/v2", &kExchanges[3], &kLoopback, Goal::RatioToBase, 0.9},
    {"upload, cable: v3 line use PC>T", &kExchanges[0], &kCable, Goal::LineUseOfData, 0.9},
    {"journal, cable: v3 line use T>PC", &kExchanges[1], &kCable, Goal::LineUseOfData, 0.9},
    {"dravpush mixed, cable: v3 line use PC>T", &kExchanges[2], &kCable, Goal::LineUseOfData, 0.9},
    {"dravpush text, cable: v3 line use PC>T", &kExchanges[3], &kCable, Goal::LineUseOfData, 0.9},
};

void PrintGoals(const std::vector<Case>& cases, bool cableRun)
{
    std::printf("\n%-46s %8s %10s %8s  %s\n", "goal", "at least", "measured", "v2", "");
    for (const Goal& goal : kGoals) {
        // Without a cable run these goals are left out, rather than listed as not measured.
        if (goal.link == &kCable && !cableRun)
            continue;
        const Case* three = Find(cases, *goal.exchange, 3, *goal.link);
        const Case* two = Find(cases, *goal.exchange, kBaseVersion, *goal.link);
        // Empty when the case is missing or, for a ratio, when the base is. The measure comes from
        // the goal, so the same function serves both version columns.
        auto value = [&](const Case* c) -> std::optional<double> {
            if (!c)
                return std::nullopt;
            switch (goal.measure) {
            case Goal::RatioToBase:
                if (!two)
                    return std::nullopt;
                return c->result.FileRate() / two->result.FileRate();
            case Goal::TimesCable: return c->result.FileRate() / goal.link->speed.bytesPerSecond;
            case Goal::LineUseOfData: return LineUse(*c);
            }
            return std::nullopt;
        };
        const bool percent = goal.measure == Goal::LineUseOfData;
        auto text = [&](std::optional<double> v) {
            char buffer[24] = "-";
            if (v)
                std::snprintf(buffer, sizeof(buffer), percent ? "%.1f%%" : "%.2fx", percent ? 100 * *v : *v);
            return std::string(buffer);
        };
        const std::optional<double> measured = value(three);
        // The unrounded value is judged: 2.998 against 3.0 prints as 3.00x and is still NOT met.
        const char* verdict = !measured                                        ? "version 3 not measured"
                              : (goal.strictly ? *measured > goal.least : *measured >= goal.least) ? "met"
                                                                                                   : "NOT met";
        char least[16];
        std::snprintf(least, sizeof(least), percent ? "%.0f%%" : "%.2fx", percent ? 100 * goal.least : goal.least);
        // The v2 column is blank for ratios, where it could only be 1.00x.
        std::printf("%-46s %8s %10s %8s  %s\n", goal.text, least, text(measured).c_str(),
                    goal.measure == Goal::RatioToBase ? "" : text(value(two)).c_str(), verdict);
    }
}

// Whether the simulator takes --protocol N; says so when it does not.
bool Speaks(int version)
{
    const TempFolder folder;
    const TermSim terminal(folder, std::string(), L"--protocol " + std::to_wstring(version));
    // Judged only by whether the simulator listens. This one is used for nothing else and goes
    // away on return, before any measuring starts.
    if (!terminal.Listening())
        std::printf("version %d: skipped, termsim.exe does not take --protocol %d\n", version, version);
    return terminal.Listening();
}

// An environment switch: set to 1.
bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    // Exactly "1": unset, empty, "0", "10" and "true" all count as off.
    return value && value[0] == '1' && value[1] == '\0';
}

// Progress goes to stderr, which leaves stdout to the tables. Workers call this at the same time,
// so each message is a single fprintf.
void Report(const Case& c)
{
    if (c.result.ok)
        std::fprintf(stderr, "link benchmark: v%d %s %s: %.1f s on the link\n", c.version, c.link->name,
                     c.exchange->name, c.result.counts.linkSeconds);
    else
        std::fprintf(stderr, "link benchmark: v%d %s %s FAILED: %s\n", c.version, c.link->name, c.exchange->name,
                     c.result.failure.c_str());
}

}  // namespace

int wmain()
{
    std::vector<int> versions;
    for (const int version : kVersions)
        if (Speaks(version))
            versions.push_back(version);
    std::printf("seed %u; wares %d rows, journal %d lines, mixed file %zu bytes (text half %zu)\n", kSeed,
                kFull.wares, kFull.journal, kFull.mixedBytes, kFull.mixedBytes / 2);
    std::printf("version 1: wares %d rows, journal %d lines, mixed file %zu bytes (text half %zu)\n",
                kVersionOne.wares, kVersionOne.journal, kVersionOne.mixedBytes, kVersionOne.mixedBytes / 2);
    // Redirected output is buffered; the flush shows these lines before the long measuring rather
    // than after it.
    std::fflush(stdout);

    const bool cableRun = !IsSet("LINK_BENCHMARK_LOOPBACK_ONLY");
    // Filled completely before any worker starts, because the workers hold references to its
    // elements and a push_back could move them. The loopback results are added only after the
    // joins.
    std::vector<Case> cases;
    if (cableRun)
        for (const int version : versions)
            for (const Exchange& exchange : kExchanges)
                cases.push_back({&exchange, version, &kCable, Result()});
    if (IsSet("LINK_BENCHMARK_ONE_AT_A_TIME")) {
        for (Case& c : cases) {
            c.result = Measure(*c.exchange, c.version, *c.link, SampleFor(c.version));
            Report(c);
        }
    } else {
        std::vector<std::thread> workers;
        // A thread for each case, at most 12 with three versions. Each writes only its own case's
        // result, so no lock is needed.
        for (Case& c : cases)
            workers.emplace_back([&c] {
                c.result = Measure(*c.exchange, c.version, *c.link, SampleFor(c.version));
                Report(c);
            });
        // Needed before workers goes out of scope: destroying a thread that has not been joined
        // ends the program.
        for (std::thread& worker : workers)
            worker.join();
    }

    // Loopback: one at a time, the versions taking turns, the best of the rounds.
    std::map<std::pair<const Exchange*, int>, Result> best;
    for (int round = 1; round <= kLoopbackRounds; ++round) {
        for (const Exchange& exchange : kExchanges)
            for (const int version : versions) {
                Case c{&exchange, version, &kLoopback, Measure(exchange, version, kLoopback, SampleFor(version))};
                Report(c);
                // The first round finds a fresh Result here, neither ok nor failed, and any
                // success replaces it.
                Result& kept = best[{&exchange, version}];
                // A failure sticks: once kept has a failure text, later successes are ignored, so
                // one bad round in five fails the case. Otherwise the fastest wins: rates of 9, 11
                // and 10 keep 11.
                if (!c.result.ok)
                    kept = c.result;
                else if (kept.failure.empty() && (!kept.ok || c.result.FileRate() > kept.FileRate()))
                    kept = c.result;
            }
        std::fprintf(stderr, "link benchmark: loopback round %d of %d done\n", round, kLoopbackRounds);
    }
    for (const auto& [key, result] : best)
        cases.push_back({key.first, key.second, &kLoopback, result});

    PrintTable(cases);
    PrintGoals(cases, cableRun);
    // The exit code tells only whether the cases succeeded; a goal that is NOT met leaves it at 0.
    bool allOk = true;
    for (const Case& c : cases)
        allOk = allOk && c.result.ok;
    if (!allOk)
        std::printf("\nsome cases failed (see above): their rows are missing\n");
    return allOk ? 0 : 1;
}
