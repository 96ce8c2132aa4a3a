// The automatic exchange's goals through the real programs: dravlink.exe's fleet window
// with "Автообмен" on (opened from the loader window as an operator opens it), the
// registered telecom.dll and termsim.exe in cradles, a terminal placed and taken away by
// making and deleting its cradle file.
//
// 1. Latency: from a terminal's cradle file made to its journal file in place, against
//    the poll interval plus the download's own time (the log's seconds) plus 1 s; 8
//    terminals placed at once, three rounds, at the default interval of 5 s.
// 2. Watching 8 ports where no terminal answers for a minute: the CPU time of the
//    dravlink.exe process (GetProcessTimes) over the wall time, in % of one core.
// 3. Soak in one fleet window: 300 placements on 8 ports (one terminal refuses its
//    journal, one drops the link in the download), interval 1 s, the journal cleared
//    after each whole download; the process's handle count and memory after the first 30
//    placements and at the end; every placement in the log, every journal in the archive.
//
// AUTOEXCHANGE_BENCHMARK_PLACEMENTS=n changes the soak's 300;
// AUTOEXCHANGE_BENCHMARK_SOAK_ONLY=1 runs the soak alone.
#include "settings/Settings.h"
#include "exchange/ExchangeLog.h"
#include "exchange/JournalArchive.h"

#include "Programs.h"
#include "ProgramFolder.h"
#include "TempFolder.h"
#include "TermSim.h"
#include "resource.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace testing_support;

constexpr int kPorts = 8;
constexpr int kJournalLines = 200;
constexpr int kLatencyRounds = 3;
constexpr DWORD kWatchMs = 60000;
constexpr double kCpuGoalPercent = 2.0;
constexpr double kGrowthGoal = 1.05;

std::string JournalLines(int count, int round)
{
    std::string lines;
    for (int i = 1; i <= count; ++i)
        lines += "46" + std::to_string(round % 10) + std::to_string(100000 + i) + ";1;1;1;1;501;100;15.12.2026 10:00:00;\n";
    return lines;
}

std::wstring DeviceId(int port)
{
    return L"AX-" + std::to_wstring(port);
}

bool WaitUntil(const std::function<bool()>& done, DWORD limitMs)
{
    const ULONGLONG end = ::GetTickCount64() + limitMs;
    while (!done()) {
        if (::GetTickCount64() > end)
            return false;
        ::Sleep(10);
    }
    return true;
}

struct FoundWindow {
    DWORD process;
    const wchar_t* title;  // null: any visible window
    HWND window;
};

BOOL CALLBACK TakeWindow(HWND window, LPARAM data)
{
    auto& wanted = *reinterpret_cast<FoundWindow*>(data);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    wchar_t text[128] = {};
    ::GetWindowTextW(window, text, 128);
    if (owner != wanted.process || !::IsWindowVisible(window) || (wanted.title && std::wstring(text) != wanted.title))
        return TRUE;
    wanted.window = window;
    return FALSE;
}

// A visible top-level window of the process, by its title.
HWND WindowOf(DWORD process, const wchar_t* title)
{
    FoundWindow found = {process, title, nullptr};
    ::EnumWindows(&TakeWindow, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

// What the system tells of the process. Under Wine GetProcessTimes of another process
// and its private bytes read 0, so the CPU time and the private memory come from Linux's
// /proc entry of the process (found by its command line), where there is one.
struct ProcessFigures {
    double cpuSeconds = 0;
    DWORD handles = 0;
    SIZE_T workingSet = 0;
    SIZE_T privateBytes = 0;
    std::string source;            // where the CPU time and private bytes came from
    std::map<int, DWORD> byType;   // handles by the system's object type number
};

std::string ReadText(const std::wstring& path)
{
    std::string text;
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return text;
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        text.append(buffer, read);
    ::CloseHandle(file);
    return text;
}

// The /proc folder of the Linux process whose command line starts with the program.
std::wstring ProcFolderOf(const std::wstring& program)
{
    std::string wanted(program.begin(), program.end());
    std::transform(wanted.begin(), wanted.end(), wanted.begin(), ::tolower);
    WIN32_FIND_DATAW found;
    const HANDLE entries = ::FindFirstFileW(L"Z:\\proc\\*", &found);
    if (entries == INVALID_HANDLE_VALUE)
        return std::wstring();
    std::wstring folder;
    do {
        const std::wstring name = found.cFileName;
        if (name.find_first_not_of(L"0123456789") != std::wstring::npos)
            continue;
        std::string command = ReadText(L"Z:\\proc\\" + name + L"\\cmdline");
        command = command.substr(0, command.find('\0'));
        std::transform(command.begin(), command.end(), command.begin(), ::tolower);
        if (command == wanted) {
            folder = L"Z:\\proc\\" + name + L"\\";
            break;
        }
    } while (::FindNextFileW(entries, &found));
    ::FindClose(entries);
    return folder;
}

// The process's handles in the system's handle list (Wine leaves GetProcessHandleCount of
// another process at 0), counted by object type too; 0 when the list cannot be had.
DWORD HandlesInSystemList(DWORD processId, std::map<int, DWORD>& byType)
{
    struct Entry {
        ULONG owner;
        BYTE type;
        BYTE flags;
        USHORT value;
        PVOID object;
        ACCESS_MASK access;
    };
    using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query)
        return 0;
    constexpr ULONG kSystemHandleInformation = 16;
    std::vector<BYTE> buffer(1 << 20);
    for (int attempt = 0; attempt < 8; ++attempt) {
        ULONG needed = 0;
        const LONG status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == 0) {
            const ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
            const auto* entries = reinterpret_cast<const Entry*>(buffer.data() + sizeof(PVOID));
            DWORD mine = 0;
            for (ULONG i = 0; i < count; ++i) {
                if (entries[i].owner != processId)
                    continue;
                ++mine;
                ++byType[entries[i].type];
            }
            return mine;
        }
        buffer.resize(std::max<size_t>(buffer.size() * 2, needed + 65536));
    }
    return 0;
}

ProcessFigures Measure(HANDLE process, const std::wstring& procFolder)
{
    ProcessFigures figures;
    FILETIME created, exited, kernel, user;
    if (::GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        const auto seconds = [](const FILETIME& time) {
            return static_cast<double>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 1e7;
        };
        figures.cpuSeconds = seconds(kernel) + seconds(user);
        figures.source = "GetProcessTimes";
    }
    ::GetProcessHandleCount(process, &figures.handles);
    if (figures.handles == 0)
        figures.handles = HandlesInSystemList(::GetProcessId(process), figures.byType);
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof(memory);
    if (::GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof(memory))) {
        figures.workingSet = memory.WorkingSetSize;
        figures.privateBytes = memory.PrivateUsage;
    }
    if (procFolder.empty())
        return figures;
    // stat: fields 14 and 15 after the name in parentheses are utime and stime, in ticks of 1/100 s.
    const std::string stat = ReadText(procFolder + L"stat");
    const size_t close = stat.rfind(')');
    if (close != std::string::npos) {
        std::vector<std::string> fields;
        size_t at = close + 2;
        while (at < stat.size()) {
            const size_t end = std::min(stat.find(' ', at), stat.size());
            fields.push_back(stat.substr(at, end - at));
            at = end + 1;
        }
        if (fields.size() > 12) {
            figures.cpuSeconds = (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) / 100.0;
            figures.source = "/proc stat";
        }
    }
    const std::string status = ReadText(procFolder + L"status");
    const size_t anon = status.find("RssAnon:");
    if (anon != std::string::npos && !figures.privateBytes)
        figures.privateBytes = static_cast<SIZE_T>(std::atof(status.c_str() + anon + 8) * 1024);
    return figures;
}

// A program folder with a project, eight cradles and dravlink.exe showing its fleet window.
class Site {
public:
    bool Prepare(int pollSeconds, std::string& failure)
    {
        std::wstring project;
        if (!MakeProgramFolderWithProject(m_folder, project, failure))
            return false;
        std::wstring ports;
        for (int port = 0; port < kPorts; ++port) {
            // One terminal refuses its journal, one drops the link in the middle of it.
            const std::string failing = port == 6 ? "refuse=CMD 021\n" : port == 7 ? "drop_after=30\n" : "";
            const std::wstring id = DeviceId(port);
            m_cradles.push_back(std::make_unique<TermSimInCradle>(
                "device=" + std::string(id.begin(), id.end()) + "\n" + failing, L"--protocol 1"));
            if (!m_cradles.back()->Terminal().Listening()) {
                failure = "a simulator did not start";
                return false;
            }
            ports += m_cradles.back()->PortText() + L";";
        }
        const std::wstring ini = m_folder.File(L"dravlink.ini");
        const std::pair<const wchar_t*, std::wstring> values[] = {
            {settings::kConfig, project},        {settings::kPort, L"tcp:127.0.0.1:1"},
            {settings::kFleetPorts, ports},      {settings::kAutoExchange, L"1"},
            {settings::kAutoClearJournal, L"1"}, {settings::kAutoPollSeconds, std::to_wstring(pollSeconds)},
        };
        for (const auto& [key, value] : values)
            if (!settings::WriteText(ini, key, value)) {
                failure = "the settings could not be written";
                return false;
            }
        return true;
    }

    // Starts dravlink.exe and opens its fleet window from the loader window's button.
    bool Open(std::string& failure)
    {
        if (!m_program.Start(m_folder.File(L"dravlink.exe"), L"", nullptr, nullptr, nullptr)) {
            failure = "dravlink.exe did not start";
            return false;
        }
        HWND loader = nullptr;
        if (!WaitUntil([&] { return (loader = WindowOf(m_program.Id(), nullptr)) != nullptr; }, 60000)) {
            failure = "the loader window did not appear";
            return false;
        }
        ::PostMessageW(loader, WM_COMMAND, MAKEWPARAM(IDC_DIRS_FLEET, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(loader, IDC_DIRS_FLEET)));
        if (!WaitUntil([&] { return (m_fleetWindow = WindowOf(m_program.Id(), L"Терминалы")) != nullptr; }, 30000)) {
            failure = "the fleet window did not appear";
            return false;
        }
        return true;
    }

    // Closes the fleet window (the watch ends at its safe point) and then the program.
    void Close()
    {
        ::PostMessageW(m_fleetWindow, WM_CLOSE, 0, 0);
        WaitUntil([&] { return !::IsWindow(m_fleetWindow); }, 30000);
        if (HWND loader = WindowOf(m_program.Id(), nullptr))
            ::PostMessageW(loader, WM_CLOSE, 0, 0);
        DWORD code = 0;
        if (!m_program.Wait(30000, code))
            m_program.Kill();
    }

    TermSimInCradle& Cradle(int port) { return *m_cradles[static_cast<size_t>(port)]; }
    ProcessFigures Measure()
    {
        if (m_procFolder.empty())
            m_procFolder = ProcFolderOf(m_folder.File(L"dravlink.exe"));
        return ::Measure(m_program.Handle(), m_procFolder);
    }
    std::wstring DataFolder() const { return m_folder.File(L"files\\"); }
    std::wstring JournalFile(int port) const { return DataFolder() + L"journal_" + DeviceId(port) + L".txt"; }

    // The automatic exchange's lines of the log for the port, newest first.
    std::vector<std::vector<std::wstring>> LogLines(int port, size_t read = 100000) const
    {
        std::vector<std::vector<std::wstring>> mine;
        for (auto& fields : ReadExchangeLog(DataFolder(), read))
            if (fields.size() > 8 && fields[1] == L"автообмен" && fields[2] == m_cradles[static_cast<size_t>(port)]->PortText())
                mine.push_back(std::move(fields));
        return mine;
    }

private:
    TempFolder m_folder;
    std::vector<std::unique_ptr<TermSimInCradle>> m_cradles;
    ChildProcess m_program;
    std::wstring m_procFolder;
    HWND m_fleetWindow = nullptr;
};

size_t CountKind(const std::vector<std::vector<std::wstring>>& lines, const wchar_t* kind, const wchar_t* code)
{
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::vector<std::wstring>& f) {
        return f[4] == kind && (!code || f[6] == code);
    }));
}

size_t ArchiveCopies(const std::wstring& dataFolder)
{
    size_t copies = 0;
    const std::wstring archive = JournalArchiveFolder(dataFolder);
    WIN32_FIND_DATAW found;
    const HANDLE days = ::FindFirstFileW((archive + L"*").c_str(), &found);
    if (days == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && found.cFileName[0] != L'.')
            copies += FilesIn(archive + found.cFileName).size();
    } while (::FindNextFileW(days, &found));
    ::FindClose(days);
    return copies;
}

struct Goal {
    std::string name;
    double wanted;
    double measured;
    bool atMost;
};

std::vector<Goal> g_goals;

void Report(const std::string& name, double wanted, double measured, bool atMost = true)
{
    g_goals.push_back({name, wanted, measured, atMost});
}

bool LatencyAndWatch()
{
    std::printf("1. latency and 2. watching silent ports: one fleet window, AutoPollSeconds 5\n");
    Site site;
    std::string failure;
    if (!site.Prepare(5, failure) || !site.Open(failure)) {
        std::printf("   %s\n", failure.c_str());
        return false;
    }
    // Every cradle empty: the window watches 8 ports where nobody answers.
    ::Sleep(3000);
    const ProcessFigures before = site.Measure();
    const ULONGLONG start = ::GetTickCount64();
    ::Sleep(kWatchMs);
    const ProcessFigures after = site.Measure();
    const double wall = static_cast<double>(::GetTickCount64() - start) / 1000.0;
    const double cpu = after.cpuSeconds - before.cpuSeconds;
    std::printf("   watching 8 empty cradles: %.2f s CPU (%s) in %.1f s = %.2f %% of one core; handles %lu -> %lu\n",
                cpu, after.source.c_str(), wall, 100.0 * cpu / wall, before.handles, after.handles);
    Report("watching 8 silent ports, % of one core", kCpuGoalPercent, 100.0 * cpu / wall);

    double worstMargin = -1e9;
    std::printf("   round port  latency s  download s  limit s (5 + download + 1)\n");
    for (int round = 1; round <= kLatencyRounds; ++round) {
        std::vector<ULONGLONG> placedAt(kPorts), inPlaceAt(kPorts, 0);
        for (int port = 0; port < 6; ++port) {
            site.Cradle(port).WriteJournal(JournalLines(kJournalLines, round));
            ::DeleteFileW(site.JournalFile(port).c_str());
        }
        const std::string stored = [&] {
            std::string text;
            for (const char c : JournalLines(kJournalLines, round))
                text += c == '\n' ? std::string("\r\n") : std::string(1, c);
            return text;
        }();
        for (int port = 0; port < 6; ++port) {
            placedAt[port] = ::GetTickCount64();
            site.Cradle(port).Place();
            ::Sleep(173);  // the placements fall at different moments of the interval
        }
        WaitUntil([&] {
            bool all = true;
            for (int port = 0; port < 6; ++port) {
                if (inPlaceAt[port] == 0 && ReadFileBytes(site.JournalFile(port)) == stored)
                    inPlaceAt[port] = ::GetTickCount64();
                all = all && inPlaceAt[port] != 0;
            }
            return all;
        }, 60000);
        // The file is in place a moment before its log line is written.
        WaitUntil([&] {
            for (int port = 0; port < 6; ++port)
                if (CountKind(site.LogLines(port), L"журнал", nullptr) < static_cast<size_t>(round))
                    return false;
            return true;
        }, 10000);
        for (int port = 0; port < 6; ++port) {
            const auto lines = site.LogLines(port);
            const double download = lines.empty() ? 0 : std::wcstod(
                std::find_if(lines.begin(), lines.end(), [](const auto& f) { return f[4] == L"журнал"; })->at(8).c_str(),
                nullptr);
            const double latency = inPlaceAt[port] ? (inPlaceAt[port] - placedAt[port]) / 1000.0 : 1e9;
            const double limit = 5.0 + download + 1.0;
            worstMargin = std::max(worstMargin, latency - limit);
            std::printf("   %5d %4d  %9.2f  %10.1f  %7.1f\n", round, port, latency, download, limit);
        }
        for (int port = 0; port < 6; ++port)
            site.Cradle(port).TakeAway();
        ::Sleep(6000);  // a look finds each away
    }
    Report("latency - (interval + download + 1 s), worst, s", 0.0, worstMargin);
    site.Close();
    return true;
}

bool Soak(int placements)
{
    std::printf("3. soak: %d placements on 8 ports in one fleet window, AutoPollSeconds 1\n", placements);
    Site site;
    std::string failure;
    if (!site.Prepare(1, failure) || !site.Open(failure)) {
        std::printf("   %s\n", failure.c_str());
        return false;
    }
    std::atomic<int> done{0};
    std::atomic<bool> early{false};
    ProcessFigures afterFirst;
    std::vector<std::thread> ports;
    for (int port = 0; port < kPorts; ++port) {
        ports.emplace_back([&, port] {
            const int mine = placements / kPorts + (port < placements % kPorts ? 1 : 0);
            for (int n = 1; n <= mine; ++n) {
                site.Cradle(port).WriteJournal(JournalLines(20, n));
                const size_t before = site.LogLines(port, 4000).size();
                site.Cradle(port).Place();
                // Its cycle has ended once its lines are in: the journal, and after a whole
                // one its clear.
                const bool whole = port < 6;
                WaitUntil([&] { return site.LogLines(port, 4000).size() >= before + (whole ? 2 : 1); }, 30000);
                site.Cradle(port).TakeAway();
                ::Sleep(1600);  // a look finds it away
                if (++done == 30)
                    afterFirst = site.Measure(), early = true;
            }
        });
    }
    for (std::thread& thread : ports)
        thread.join();
    ::Sleep(500);
    const ProcessFigures atEnd = site.Measure();

    size_t logged = 0, whole = 0;
    for (int port = 0; port < kPorts; ++port) {
        const auto lines = site.LogLines(port);
        logged += CountKind(lines, L"журнал", nullptr);
        whole += CountKind(lines, L"журнал", L"0");
    }
    const size_t archived = ArchiveCopies(site.DataFolder());
    site.Close();
    std::printf("   placements %d; journal lines in the log %zu (whole journals %zu); archive copies %zu\n",
                placements, logged, whole, archived);
    for (const auto& [when, figures] : {std::make_pair("after 30 placements", afterFirst), std::make_pair("at the end", atEnd)})
        std::printf("   %-20s handles %lu, working set %.1f MiB, private %.1f MiB (%s)\n", when, figures.handles,
                    figures.workingSet / 1048576.0, figures.privateBytes / 1048576.0,
                    figures.source == "/proc stat" ? "Linux RssAnon" : "PrivateUsage");
    std::printf("   handles by object type, after 30 -> at the end:");
    for (const auto& [type, count] : atEnd.byType)
        std::printf(" %d: %lu -> %lu", type, afterFirst.byType[type], count);
    std::printf("\n");
    Report("soak: placements missing from the log", 0, static_cast<double>(placements) - logged);
    Report("soak: whole journals missing from the archive", 0, static_cast<double>(whole) - archived);
    if (early && afterFirst.handles)
        Report("soak: handles at the end / after 30", kGrowthGoal, static_cast<double>(atEnd.handles) / afterFirst.handles);
    if (early && afterFirst.workingSet)
        Report("soak: working set at the end / after 30", kGrowthGoal,
               static_cast<double>(atEnd.workingSet) / afterFirst.workingSet);
    if (early && afterFirst.privateBytes)
        Report("soak: private bytes at the end / after 30", kGrowthGoal,
               static_cast<double>(atEnd.privateBytes) / afterFirst.privateBytes);
    return true;
}

}  // namespace

int wmain()
{
    const char* count = std::getenv("AUTOEXCHANGE_BENCHMARK_PLACEMENTS");
    const int placements = count ? std::max(31, std::atoi(count)) : 300;
    const bool soakOnly = std::getenv("AUTOEXCHANGE_BENCHMARK_SOAK_ONLY") != nullptr;
    const bool ran = (soakOnly || LatencyAndWatch()) && Soak(placements);
    std::printf("\ngoal                                                     wanted    measured\n");
    bool met = ran;
    for (const Goal& goal : g_goals) {
        const bool ok = goal.atMost ? goal.measured <= goal.wanted : goal.measured >= goal.wanted;
        met = met && ok;
        std::printf("%-54s %s %7.2f  %8.3f  %s\n", goal.name.c_str(), goal.atMost ? "<=" : ">=", goal.wanted,
                    goal.measured, ok ? "met" : "missed");
    }
    std::fflush(stdout);
    return met ? 0 : 1;
}
