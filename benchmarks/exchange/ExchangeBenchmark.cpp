// Throughput of the exchanges through the registered telecom.dll against termsim.exe
// on loopback, in one run and side by side: link protocol version 1 and version 2,
// each with no added delay and with every response 10 ms late (--reply-delay-ms 10):
// the upload of 100,000 ware records, the download of 100,000 journal lines and the
// bare PING rate. The exchanges' own pauses are left out: only the link is timed.
// Version 1 with 10 ms moves fewer records (each costs a round trip of over 10 ms);
// its rates are per second all the same. The settings take turns in four rounds of a
// quarter each, so that all of them see the same load of the machine;
// EXCHANGE_BENCHMARK_ROUNDS=n runs only n of the four (the comparison of the 32- and
// 64-bit builds takes turns between the two with a round each), and
// EXCHANGE_BENCHMARK_SETTINGS="2 4" only the settings of those numbers (as printed, from 1).
#include <windows.h>

#include "catalog/ProjectFiles.h"
#include "client/TelecomClient.h"
#include "exchange/DirectoryUpload.h"
#include "exchange/ExchangeCodes.h"
#include "exchange/JournalExchange.h"
#include "util/Handle.h"

#include "TempFolder.h"
#include "TermSim.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using testing_support::TempFolder;
using testing_support::TermSim;
using testing_support::WriteFileBytes;

struct Setting {
    const char* name;
    int protocol;
    unsigned long delayMs;
    int records;  // uploaded and downloaded
    int pings;
};

const Setting kSettings[] = {
    {"version 1, no delay", 1, 0, 100000, 5000},
    {"version 2, no delay", 2, 0, 100000, 5000},
    {"version 1, 10 ms", 1, 10, 2000, 200},
    {"version 2, 10 ms", 2, 10, 100000, 200},
};

constexpr int kRounds = 4;

int RoundsToRun()
{
    const char* rounds = std::getenv("EXCHANGE_BENCHMARK_ROUNDS");
    const int n = rounds ? std::atoi(rounds) : kRounds;
    return n >= 1 && n <= kRounds ? n : kRounds;
}

// The settings to run: all, or those EXCHANGE_BENCHMARK_SETTINGS names.
bool Chosen(int number)
{
    const char* chosen = std::getenv("EXCHANGE_BENCHMARK_SETTINGS");
    if (!chosen)
        return true;
    for (const char* c = chosen; *c; ++c) {
        if (*c - '0' == number)
            return true;
    }
    return false;
}

// Sums over the rounds.
struct Totals {
    double pingSeconds = 0;
    int pings = 0;
    double uploadSeconds = 0;
    double journalSeconds = 0;
    int records = 0;

    double Upload() const { return records / uploadSeconds; }
    double Journal() const { return records / journalSeconds; }
    double Ping() const { return pings / pingSeconds; }
};

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds for that many WaitReady calls, the component's bare PING; 0 when one failed.
double PingSeconds(const std::wstring& port, int pings)
{
    const util::CComApartment com;
    if (!com.Ready())
        return 0;
    CTelecomClient telecom;
    if (telecom.Create() != TelecomCreation::Created || !telecom.OpenPort(port))
        return 0;
    const auto start = std::chrono::steady_clock::now();
    int answered = 0;
    for (int i = 0; i < pings; ++i)
        answered += telecom.WaitReady(3000) ? 1 : 0;
    const double seconds = answered == pings ? Seconds(start) : 0;
    telecom.ClosePort();
    return seconds;
}

// Ware records of about the size operators load, in the PC's code page.
std::string WaresFile(int records)
{
    std::string text;
    char line[96];
    for (int i = 1; i <= records; ++i) {
        std::snprintf(line, sizeof(line), "W%06d;\xD2\xEE\xE2\xE0\xF0 %06d;46%011d\r\n", i, i, i);
        text += line;
    }
    return text;
}

// Journal lines of nine fields, in UTF-8 as the simulator keeps them.
std::string JournalState(int records)
{
    std::string text;
    char line[128];
    for (int i = 1; i <= records; ++i) {
        std::snprintf(line, sizeof(line), "46%011d;1;5;1;12;7;W%06d;20240115%06d;\n", i, i, i % 240000);
        text += line;
    }
    return text;
}

void NoPause(unsigned long) {}

// One round of a setting, added to its totals. False with a message when the
// simulator or an exchange failed.
bool Measure(const Setting& setting, Totals& totals)
{
    const int records = setting.records / kRounds;
    const int pings = setting.pings / kRounds;
    TempFolder folder;
    TermSim terminal(folder, std::string(),
                     L"--protocol " + std::to_wstring(setting.protocol) + L" --reply-delay-ms " +
                         std::to_wstring(setting.delayMs));
    if (folder.Path().empty() || !terminal.Listening()) {
        std::fprintf(stderr, "exchange benchmark: the simulator did not start (%s)\n", setting.name);
        return false;
    }
    const std::wstring port = terminal.PortText();
    const double pingSeconds = PingSeconds(port, pings);
    if (pingSeconds <= 0) {
        std::fprintf(stderr, "exchange benchmark: a PING failed (%s)\n", setting.name);
        return false;
    }

    ProjectFiles files;
    files.waresPath = folder.File(L"bench_wares.ux7");
    files.journalPath = folder.File(L"bench_journal.txt");
    WriteFileBytes(files.waresPath, WaresFile(records));
    CDirectoryUpload upload;
    upload.SetObserver(SilentObserver());
    upload.SetPause(NoPause);
    upload.Select(DirectoryKind::Wares);
    auto start = std::chrono::steady_clock::now();
    int code = upload.UploadDirectories(port, files);
    const double uploadSeconds = Seconds(start);
    if (code != kExchangeSuccess) {
        std::fprintf(stderr, "exchange benchmark: upload ended with %d (%s)\n", code, setting.name);
        return false;
    }

    WriteFileBytes(terminal.StateFile(L"journal.txt"), JournalState(records));
    CJournalExchange journal;
    journal.SetObserver(SilentObserver());
    journal.SetPause(NoPause);
    start = std::chrono::steady_clock::now();
    code = journal.DownloadJournal(port, files.journalPath, false, false, FilterSet(), true);
    const double journalSeconds = Seconds(start);
    if (code != kExchangeSuccess) {
        std::fprintf(stderr, "exchange benchmark: journal download ended with %d (%s)\n", code, setting.name);
        return false;
    }
    totals.pingSeconds += pingSeconds;
    totals.pings += pings;
    totals.uploadSeconds += uploadSeconds;
    totals.journalSeconds += journalSeconds;
    totals.records += records;
    return true;
}

void PrintRatio(const char* delay, const Totals& one, const Totals& two, double goal)
{
    std::printf("%-22s %12.1fx %12.1fx   (goal at least %.0fx for both)\n",
                (std::string("ratio 2/1, ") + delay).c_str(), two.Upload() / one.Upload(),
                two.Journal() / one.Journal(), goal);
}

}  // namespace

int wmain()
{
    Totals totals[4];
    const int rounds = RoundsToRun();
    for (int round = 1; round <= rounds; ++round) {
        for (int i = 0; i < 4; ++i) {
            if (Chosen(i + 1) && !Measure(kSettings[i], totals[i]))
                return 1;
        }
        std::fprintf(stderr, "exchange benchmark: round %d of %d done\n", round, rounds);
    }
    std::printf("%-22s %8s %13s %13s %11s\n", "", "records", "records/s", "lines/s", "PING/s");
    for (int i = 0; i < 4; ++i) {
        if (Chosen(i + 1))
            std::printf("%-22s %8d %13.0f %13.0f %11.0f\n", kSettings[i].name, totals[i].records,
                        totals[i].Upload(), totals[i].Journal(), totals[i].Ping());
    }
    std::printf("\n%-22s %13s %13s\n", "", "upload", "journal");
    if (Chosen(1) && Chosen(2))
        PrintRatio("no delay", totals[0], totals[1], 20);
    if (Chosen(3) && Chosen(4))
        PrintRatio("10 ms", totals[2], totals[3], 50);
    return 0;
}
