// Every command-line exchange of dravlink.exe and the file delivery of dravpush_pc.exe,
// run once cleanly through the fault proxy to learn its requests, then again with each
// link fault at each request (a seeded sample of them by default), on link protocol
// versions 3, 2 and 1: the run ends in time, never reports success for a failure, keeps
// the PC's files whole and never clears a journal it has not got.
#include "FaultProxy.h"

#include "../app/ProgramFolderCopy.h"
#include "../exchange/ExchangeTestSupport.h"
#include "RandomInput.h"
#include "TermSim.h"
#include "sqlite/SQLiteConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

namespace {

using exchange_tests::Cp1251;
using reliability::Fault;
using reliability::FaultName;
using reliability::FaultProxy;
using namespace testing_support;

// A run may take this long beyond its clean run for starting processes on a busy machine.
constexpr ULONGLONG kSlackMs = 15000;
// A silent terminal may cost one wait whose result is ignored (at most the 15 s of the
// readiness wait after filters) and then the 10 s answer limit of the step that fails.
constexpr ULONGLONG kSilentWaitsMs = 15000 + 10000;
// dravpush_pc waits up to this long for the terminal to come back after the switch.
constexpr ULONGLONG kReconnectLimitMs = 61500;
// Silent positions cost the answer limit each: every n-th position is tried, on link
// protocol version 1 at half the positions of version 2.
std::size_t SilentStride(int protocol)
{
    return protocol >= 2 ? 4 : 8;
}
// A run mostly waits: for its processes to start and, when silent, for the answer limit.
// Eight workers overlap the waits and still fit two cores.
constexpr unsigned kWorkers = 8;
const int kProtocols[] = {3, 2, 1};

const Fault kQuickFaults[] = {Fault::Drop, Fault::Refuse, Fault::Garbage, Fault::Oversize, Fault::WrongSeq};
// Garbage in the bytes of the compressed stream, on version 3 only.
const Fault kStreamFaults[] = {Fault::FlippedBit, Fault::CutStream};

enum class Program { Loader, Updater };

struct Exchange {
    const char* name;
    Program program;
    const wchar_t* keys;        // dravpush_pc: {port} stands for the port text
    const char* scenario;       // for the simulator
    bool journalIds = false;    // the project's journal-identifier option
    bool clearsOnlyAfterDownload = false;  // "CMD 001" only after the whole journal arrived
};

const Exchange kExchanges[] = {
    {"identification", Program::Loader, L"/x /i", ""},
    {"upload", Program::Loader, L"/x /o ops.ux3 /e emp.ux4 /w wares.ux7 waresl2.ux8 /q info.txt -s", "sync_polls=1\n"},
    {"journal", Program::Loader, L"/x /j journal.txt", ""},
    {"journal count", Program::Loader, L"/x /n", ""},
    {"journal filtered", Program::Loader, L"/x /j journal.txt filter: o=2 b=4601234567893", ""},
    {"journal with ids", Program::Loader, L"/x /j journal.txt", "", true},
    {"filter setting", Program::Loader, L"/x /f o=1 e=2", ""},
    {"journal clearing", Program::Loader, L"/x /c", ""},
    {"current selection", Program::Loader, L"/x /s o=7 e=3", ""},
    {"info table download", Program::Loader, L"/x /q info_out.txt -r", ""},
    {"journal then clearing", Program::Loader, L"/x /j journal.txt /c", "", false, true},
    {"dravpush_pc delivery", Program::Updater, L"/p {port} /u {file} \\Application\\Pelvor\\pushed.bin",
     "restart_ms=300\n"},
};

// Requests whose failure the program ignores by design: a run that fails there may end
// with 0.
struct IgnoredRequest {
    const char* exchange;  // nullptr: every exchange
    const char* request;
    const char* reason;
    std::size_t position = 0;  // 0: wherever the request comes
};

const IgnoredRequest kIgnored[] = {
    {nullptr, "CMD 004", "the closing command of an upload or a download is sent and its answer not awaited"},
    {"upload", "END", "the end of a directory block is sent; a refused one shows at the next command"},
    {nullptr, "CMD 40R", "the filters are reset after a completed download and its result does not change it"},
    {"filter setting", "PING", "the wait for the terminal after setting filters only gives it time"},
    {"journal filtered", "PING", "the wait for the terminal after setting filters only gives it time"},
    {"current selection", "DATA 7", "the identifier's delivery shows at the readiness wait that follows"},
    {"current selection", "DATA 3", "the identifier's delivery shows at the readiness wait that follows"},
    {"dravpush_pc delivery", "PING", "a failed attempt to reach the terminal after its switch is repeated", 7},
};

const IgnoredRequest* FindIgnored(const std::string& exchange, std::string request, std::size_t position)
{
    // The first PING of a link offers a protocol version.
    if (request.rfind("PING ", 0) == 0)
        request = "PING";
    for (const IgnoredRequest& ignored : kIgnored)
        if ((!ignored.exchange || exchange == ignored.exchange) && request == ignored.request &&
            (ignored.position == 0 || ignored.position == position))
            return &ignored;
    return nullptr;
}


std::wstring Replace(std::wstring text, const std::wstring& name, const std::wstring& value)
{
    const std::size_t at = text.find(name);
    return at == std::wstring::npos ? text : text.replace(at, name.size(), value);
}

// The directory files a run must leave as they were.
const std::pair<const wchar_t*, std::wstring> kDataFiles[] = {
    {L"ops.ux3", L"1;1;Приёмка;1;2001\r\n2;1;Отгрузка;1;2002\r\n"},
    {L"emp.ux4", L"1;Иванов;1\r\n"},
    {L"wares.ux7", L"100;Молоко 3,2%;4601234567893\r\n"},
    {L"waresl2.ux8", L"100;1;SN-1;Молоко\r\n"},
    {L"info.txt", L"Склад;Главный\r\n"},
};

const char kTerminalJournal[] =
    "4601234567893;2;1;1;1;501;100;15.12.2026 10:00:00;\n"
    "\xD0\x9C\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE;1;2;1;1;501;101;15.12.2026 10:01:00;\n"
    "4601234567893;3;2;1;1;501;100;15.12.2026 10:02:00;\n";

struct Outcome {
    bool started = false;
    bool finished = false;
    DWORD code = 0;
    std::string report;
    // Why a run never started its exchange: the settings file and the project after the run.
    std::string settings;
    bool projectExists = false;
    std::string errors;  // the program's standard error
    std::string journal;
    bool journalExists = false;
    bool dataFilesKept = true;
    std::vector<std::string> requests;
    std::vector<std::string> forwarded;
    std::size_t positions = 0;
    ULONGLONG elapsedMs = 0;
};

bool Exists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// One run of an exchange through a proxy playing `fault` at `position`, against a
// terminal that speaks up to this link protocol version.
Outcome RunCase(const Exchange& exchange, int protocol, Fault fault, std::size_t position, unsigned long timeoutMs)
{
    Outcome outcome;
    TempFolder terminalFolder;
    TermSim terminal(terminalFolder, exchange.scenario, L"--protocol " + std::to_wstring(protocol));
    if (!terminal.Listening())
        return outcome;
    WriteFileBytes(terminal.StateFile(L"journal.txt"), kTerminalJournal);
    WriteFileBytes(terminal.StateFile(L"info.txt"), "Склад;Главный\n");
    FaultProxy proxy(terminal.Port(), fault, position);
    const std::wstring port = L"tcp:127.0.0.1:" + std::to_wstring(proxy.Port());

    ProgramFolderCopy program;
    std::wstring executable;
    std::wstring keys = exchange.keys;
    std::wstring journalPath;
    if (exchange.program == Program::Loader) {
        const std::wstring project = program.CreateProject();
        if (exchange.journalIds) {
            SQLite3::CSQLiteConnection db(program.File(L"sqlite_dll.dll"));
            db.OpenConnection(project);
            db.Exec(L"INSERT INTO ParamsValue VALUES('NULL', 'listparams_options', 'p_upload_journal_id', '1')");
        }
        program.SetPort(port);
        for (const auto& [name, content] : kDataFiles)
            WriteFileBytes(program.DataFile(name), Cp1251(content));
        executable = program.Program();
        journalPath = program.DataFile(L"journal.txt");
    } else {
        WriteFileBytes(program.File(L"pushed.bin"), std::string(300, '\x5A'));
        executable = ProgramFolder() + L"dravpush_pc.exe";
        keys = Replace(Replace(keys, L"{port}", port), L"{file}", Quote(program.File(L"pushed.bin")));
    }

    const ULONGLONG start = ::GetTickCount64();
    const ProgramRun run = RunProgram(executable, keys, timeoutMs);
    outcome.elapsedMs = ::GetTickCount64() - start;
    outcome.started = run.started;
    outcome.finished = run.finished;
    outcome.code = run.exitCode;
    outcome.errors = run.errors;
    if (exchange.program == Program::Loader) {
        outcome.report = ReadFileBytes(program.DataFile(L"errors.txt"));
        outcome.settings = ReadFileBytes(program.File(L"dravlink.ini"));
        outcome.projectExists = Exists(program.File(L"shop.kvc"));
        outcome.journalExists = Exists(journalPath);
        outcome.journal = ReadFileBytes(journalPath);
        for (const auto& [name, content] : kDataFiles)
            outcome.dataFilesKept = outcome.dataFilesKept && ReadFileBytes(program.DataFile(name)) == Cp1251(content);
    }
    outcome.requests = proxy.Requests();
    outcome.forwarded = proxy.Forwarded();
    outcome.positions = proxy.Positions();
    return outcome;
}

// A UTF-16 settings file as ASCII, other characters as '?'.
std::string Printable(const std::string& utf16)
{
    std::string text;
    for (std::size_t at = 0; at + 1 < utf16.size(); at += 2) {
        const unsigned c = static_cast<unsigned char>(utf16[at]) | static_cast<unsigned char>(utf16[at + 1]) << 8;
        text += c == '\r' ? std::string() : c == '\n' ? std::string(" | ") : std::string(1, c >= 32 && c < 127 ? char(c) : '?');
    }
    return text;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

struct Case {
    const Exchange* exchange;
    int protocol;
    Fault fault;
    std::size_t position;
    std::string request;  // the request at that position in the clean run
    ULONGLONG limitMs;
};

// What a faulty run broke; empty when it held.
std::string Check(const Case& c, const Outcome& clean, const Outcome& run)
{
    std::ostringstream broken;
    if (!run.started)
        return "the simulator or the program did not start";
    if (!run.finished)
        broken << " still running after " << run.elapsedMs << " ms;";
    else if (run.elapsedMs > c.limitMs)
        broken << " took " << run.elapsedMs << " ms, limit " << c.limitMs << ";";
    if (run.finished && run.code == 0 && !FindIgnored(c.exchange->name, c.request, c.position))
        broken << " exit code 0;";
    if (c.exchange->program == Program::Loader) {
        const std::string code = std::to_string(run.code) + ";";
        if (run.report.compare(0, code.size(), code) != 0)
            broken << " report \"" << run.report.substr(0, 40) << "\" for code " << run.code << ";";
        if (run.report.empty())
            broken << " settings file \"" << Printable(run.settings) << "\", project "
                   << (run.projectExists ? "there" : "missing") << ", standard error \""
                   << run.errors.substr(run.errors.size() - std::min<std::size_t>(run.errors.size(), 400)) << "\";";
        if (!run.dataFilesKept)
            broken << " a directory file changed;";
        if (!run.journal.empty() && run.journal.size() >= 2 &&
            run.journal.compare(run.journal.size() - 2, 2, "\r\n") != 0)
            broken << " the journal ends in a partial line;";
        const std::vector<std::string> whole = Lines(clean.journal);
        for (const std::string& line : Lines(run.journal))
            if (std::find(whole.begin(), whole.end(), line) == whole.end())
                broken << " journal line \"" << line.substr(0, 30) << "\" is not one the terminal sent;";
        const bool cleared = std::find(run.forwarded.begin(), run.forwarded.end(), "CMD 001") != run.forwarded.end();
        if (c.exchange->clearsOnlyAfterDownload && cleared && run.journal != clean.journal)
            broken << " the journal was cleared without being downloaded whole;";
    }
    return broken.str();
}

// The default run tries every exchange, version and fault at one random position;
// DRAV_FULL_SWEEP=1 tries every position.
std::vector<Case> Sample(std::vector<Case> all)
{
    if (FullSweep()) {
        std::printf("full sweep: %zu runs\n", all.size());
        return all;
    }
    std::mt19937 random(RunSeed("reliability_fault_matrix"));
    std::shuffle(all.begin(), all.end(), random);
    std::vector<Case> sample;
    std::set<std::tuple<const Exchange*, int, Fault>> covered;
    for (const Case& c : all)
        if (covered.insert({c.exchange, c.protocol, c.fault}).second)
            sample.push_back(c);
    std::printf("sample: %zu of %zu runs (DRAV_FULL_SWEEP=1 runs them all)\n", sample.size(), all.size());
    return sample;
}

struct Tally {
    std::size_t positions = 0;
    std::size_t runs = 0;
    std::size_t held = 0;
    ULONGLONG slowestMs = 0;
};

TEST(FaultMatrix, EveryExchangeUnderEveryLinkFaultAtEveryRequest)
{
    // Clean runs first: each must succeed and shows the requests to spoil.
    std::vector<Case> cases;
    std::map<std::pair<const Exchange*, int>, Outcome> clean;
    // FAULT_MATRIX_EXCHANGE=name runs only the exchanges whose name holds that text.
    const char* only = std::getenv("FAULT_MATRIX_EXCHANGE");
    for (const int protocol : kProtocols)
        for (const Exchange& exchange : kExchanges) {
            if (only && !std::strstr(exchange.name, only))
                continue;
            Outcome outcome;
            try {
                outcome = RunCase(exchange, protocol, Fault::None, 0, 120000);
            } catch (const SQLite3::CSQLiteException& e) {
                FAIL() << exchange.name << ": " << Cp1251(e.Message() + L" " + e.Function());
            }
            ASSERT_TRUE(outcome.finished) << exchange.name;
            ASSERT_EQ(outcome.code, 0u) << exchange.name << ", version " << protocol << ": " << outcome.report;
            clean[{&exchange, protocol}] = outcome;
            std::vector<std::string> answered;
            for (const std::string& request : outcome.requests)
                if (request != "BYE")
                    answered.push_back(request);
            std::printf("%s, version %d: %zu requests answered, clean run %llu ms\n", exchange.name, protocol,
                        answered.size(), outcome.elapsedMs);
            const ULONGLONG quickLimit = outcome.elapsedMs + kSlackMs;
            const ULONGLONG silentLimit = quickLimit + kSilentWaitsMs +
                                          (exchange.program == Program::Updater ? kReconnectLimitMs : 0);
            for (std::size_t position = 1; position <= answered.size(); ++position) {
                const std::string& request = answered[position - 1];
                for (const Fault fault : kQuickFaults)
                    cases.push_back({&exchange, protocol, fault, position, request, quickLimit});
                for (const Fault fault : kStreamFaults)
                    if (protocol >= 3)
                        cases.push_back({&exchange, protocol, fault, position, request, quickLimit});
                if ((position - 1) % SilentStride(protocol) == 0 || position == answered.size())
                    cases.push_back({&exchange, protocol, Fault::Silent, position, request, silentLimit});
            }
        }
    cases = Sample(std::move(cases));
    // Silent cases first: they wait longest and overlap best with the others.
    std::stable_sort(cases.begin(), cases.end(),
                     [](const Case& a, const Case& b) { return a.fault == Fault::Silent && b.fault != Fault::Silent; });

    std::vector<std::string> failures(cases.size());
    std::vector<Outcome> outcomes(cases.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < kWorkers; ++w)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < cases.size();) {
                const Case& c = cases[i];
                outcomes[i] = RunCase(*c.exchange, c.protocol, c.fault, c.position,
                                      static_cast<unsigned long>(c.limitMs + 30000));
                failures[i] = Check(c, clean[{c.exchange, c.protocol}], outcomes[i]);
            }
        });
    for (std::thread& worker : workers)
        worker.join();

    std::map<std::tuple<std::string, int, std::string>, Tally> table;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        Tally& tally = table[{c.exchange->name, c.protocol, FaultName(c.fault)}];
        ++tally.positions;
        ++tally.runs;
        tally.slowestMs = std::max(tally.slowestMs, outcomes[i].elapsedMs);
        if (failures[i].empty())
            ++tally.held;
        else
            ADD_FAILURE() << c.exchange->name << ", version " << c.protocol << ", " << FaultName(c.fault)
                          << " at request " << c.position << " \""
                          << c.request << "\": exit " << outcomes[i].code << ";" << failures[i];
        if (failures[i].empty() && outcomes[i].code == 0)
            std::printf("ignored by design: %s, version %d, %s at \"%s\": %s\n", c.exchange->name, c.protocol,
                        FaultName(c.fault), c.request.c_str(),
                        FindIgnored(c.exchange->name, c.request, c.position)->reason);
    }
    std::printf("\n%-24s %7s %-10s %9s %6s %6s %10s\n", "exchange", "version", "fault", "positions", "runs", "held",
                "slowest ms");
    Tally total;
    for (const auto& [key, tally] : table) {
        std::printf("%-24s %7d %-10s %9zu %6zu %6zu %10llu\n", std::get<0>(key).c_str(), std::get<1>(key),
                    std::get<2>(key).c_str(), tally.positions, tally.runs, tally.held, tally.slowestMs);
        total.runs += tally.runs;
        total.held += tally.held;
    }
    std::printf("%-24s %7s %-10s %9s %6zu %6zu\n", "all", "", "", "", total.runs, total.held);
}

}  // namespace
