// Throughput of the exchanges through the registered telecom.dll against termsim.exe
// on loopback, in one run: bare PING round trips, the upload of 100,000 ware records
// and the download of 100,000 journal lines. Each rate is also given as a share of
// the bare round-trip rate, since every record or line costs one round trip. The
// round trips are measured before, between and after the transfers; each transfer is
// compared with the mean of the two measurements around it, so that both sides of a
// ratio see the same load of the machine.
#include <windows.h>

#include "app/Paths.h"
#include "exchange/BStr.h"
#include "exchange/DirectoryUpload.h"
#include "exchange/ExchangeCodes.h"
#include "exchange/JournalExchange.h"
#include "exchange/TelecomConnection.h"

#include "TempFolder.h"
#include "TermSim.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using testing_support::TempFolder;
using testing_support::TermSim;
using testing_support::WriteFileBytes;

constexpr int kPings = 20000;
constexpr int kRecords = 100000;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Round trips per second of WaitReady, the component's bare PING.
double PingRate(const std::wstring& port)
{
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 0;
    double rate = 0;
    ITelecom* telecom = nullptr;
    if (CreateTelecom(kTelecomProgId, &telecom) == kExchangeSuccess) {
        BStr portText(port);
        long result = 0;
        telecom->OpenPort(portText.Get(), &result);
        if (result >= 1) {
            const auto start = std::chrono::steady_clock::now();
            int answered = 0;
            for (int i = 0; i < kPings; ++i) {
                telecom->WaitReady(3000, &result);
                answered += result >= 1 ? 1 : 0;
            }
            rate = answered == kPings ? kPings / Seconds(start) : 0;
            telecom->ClosePort(&result);
        }
        telecom->Release();
    }
    ::CoUninitialize();
    return rate;
}

// Ware records of about the size operators load, in the PC's code page.
std::string WaresFile()
{
    std::string text;
    char line[96];
    for (int i = 1; i <= kRecords; ++i) {
        std::snprintf(line, sizeof(line), "W%06d;\xD2\xEE\xE2\xE0\xF0 %06d;46%011d\r\n", i, i, i);
        text += line;
    }
    return text;
}

// Journal lines of nine fields, in UTF-8 as the simulator keeps them.
std::string JournalState()
{
    std::string text;
    char line[128];
    for (int i = 1; i <= kRecords; ++i) {
        std::snprintf(line, sizeof(line), "46%011d;1;5;1;12;7;W%06d;20240115%06d;\n", i, i, i % 240000);
        text += line;
    }
    return text;
}

double MeasurePing(const std::wstring& port)
{
    const double rate = PingRate(port);
    std::printf("%-34s %10.0f /s\n", "PING round trips", rate);
    std::fflush(stdout);
    return rate;
}

void Report(const char* what, double rate, double pingBefore, double pingAfter)
{
    const double reference = (pingBefore + pingAfter) / 2;
    std::printf("%-34s %10.0f /s   PING around it %.0f /s   ratio %.2f (goal at least 0.8)\n", what, rate,
                reference, rate / reference);
}

}  // namespace

int wmain()
{
    TempFolder folder;
    TermSim terminal(folder);
    if (folder.Path().empty() || !terminal.Listening()) {
        std::fputs("exchange benchmark: the simulator did not start\n", stderr);
        return 1;
    }
    const std::wstring port = terminal.PortText();

    const double pingFirst = MeasurePing(port);
    if (pingFirst <= 0) {
        std::fputs("exchange benchmark: PING round trips failed\n", stderr);
        return 1;
    }

    Paths().waresPath = folder.File(L"bench_wares.ux7");
    Paths().journalPath = folder.File(L"bench_journal.txt");
    WriteFileBytes(Paths().waresPath, WaresFile());
    DirectoryUpload upload;
    upload.SetQuiet();
    upload.Select(UploadDirectory::Wares);
    auto start = std::chrono::steady_clock::now();
    int code = upload.UploadDirectories(port);
    const double uploadRate = kRecords / Seconds(start);
    if (code != kExchangeSuccess) {
        std::fprintf(stderr, "exchange benchmark: upload ended with %d\n", code);
        return 1;
    }
    std::printf("upload of %d ware records:        %.2f s\n", kRecords, kRecords / uploadRate);
    const double pingSecond = MeasurePing(port);

    WriteFileBytes(terminal.StateFile(L"journal.txt"), JournalState());
    JournalExchange journal;
    journal.SetQuiet();
    start = std::chrono::steady_clock::now();
    code = journal.DownloadJournal(port, false, false, FilterSet(), true);
    const double downloadRate = kRecords / Seconds(start);
    if (code != kExchangeSuccess) {
        std::fprintf(stderr, "exchange benchmark: journal download ended with %d\n", code);
        return 1;
    }
    std::printf("download of %d journal lines:     %.2f s\n", kRecords, kRecords / downloadRate);
    const double pingThird = MeasurePing(port);

    std::printf("\n");
    Report("records uploaded", uploadRate, pingFirst, pingSecond);
    Report("journal lines downloaded", downloadRate, pingSecond, pingThird);
    return 0;
}
