// Sends a file with dravpush_pc's own update run through the registered telecom.dll to
// termsim.exe on loopback, in one run and side by side: link protocol version 1 and
// version 2, each with no added delay and with every response 10 ms late
// (--reply-delay-ms 10), with the bare PING rate of the same component and simulator.
// Prints bytes per second and the ratio version 2 / version 1 (goal: at least 10x).
// The file is 5 MB, except for version 1 with 10 ms (one round trip of over 10 ms a
// 100-byte chunk): 256 KB, its rate per second all the same.
#include "client/TelecomClient.h"
#include "contract/ITelecom.h"
#include "updater/Clock.h"
#include "updater/CommandLine.h"
#include "updater/Link.h"
#include "updater/Output.h"
#include "updater/UpdateRun.h"
#include "util/Handle.h"

#include "TempFolder.h"
#include "TermSim.h"

#include <windows.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

struct Setting {
    const char* name;
    int protocol;
    unsigned long delayMs;
    std::size_t fileBytes;
    int pings;
};

const Setting kSettings[] = {
    {"version 1, no delay", 1, 0, 5 * 1024 * 1024, 3000},
    {"version 2, no delay", 2, 0, 5 * 1024 * 1024, 3000},
    {"version 1, 10 ms", 1, 10, 256 * 1024, 200},
    {"version 2, 10 ms", 2, 10, 5 * 1024 * 1024, 200},
};

class CNullOutput : public updater::IOutput {
public:
    void Write(const std::wstring&) override {}
};

class CStopwatch {
public:
    CStopwatch() { ::QueryPerformanceCounter(&start_); }
    double Seconds() const
    {
        LARGE_INTEGER now;
        LARGE_INTEGER frequency;
        ::QueryPerformanceCounter(&now);
        ::QueryPerformanceFrequency(&frequency);
        return static_cast<double>(now.QuadPart - start_.QuadPart) / static_cast<double>(frequency.QuadPart);
    }

private:
    LARGE_INTEGER start_;
};

// Round trips per second of bare PINGs on a link of its own; 0 when one fails.
double PingsPerSecond(const std::wstring& port, int pings)
{
    CTelecomClient telecom;
    telecom.Create();
    if (!telecom.OpenPort(port))
        return 0;
    const CStopwatch watch;
    for (int i = 0; i < pings; ++i) {
        if (!telecom.WaitReady(3000))
            return 0;
    }
    const double seconds = watch.Seconds();
    telecom.ClosePort();
    return pings / seconds;
}

// Seconds of one update run that sends the file; the run's code in code. The link is
// closed again at the end, so that the simulator serves the next connection.
double TransferSeconds(const std::wstring& port, const std::wstring& pcFile, int& code)
{
    ITelecom* telecom = nullptr;
    CTelecomClient::CreateInstance(kTelecomProgId, &telecom);
    updater::CLink link(telecom);
    CNullOutput output;
    updater::CSystemClock clock;
    const std::vector<updater::Command> commands = {
        {updater::Command::Kind::SetPort, L"SETPORT;" + port, port, L""},
        {updater::Command::Kind::Update, L"UPDATE;" + pcFile + L";\\transfer.bin", pcFile, L"\\transfer.bin"}};
    const CStopwatch watch;
    code = updater::CUpdateRun(link, output, clock).Run(commands);
    return watch.Seconds();
}

std::string PseudoRandomBytes(std::size_t size)
{
    std::mt19937 generator(5);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// Prints the message; false.
bool Failed(const std::string& message)
{
    std::fprintf(stderr, "transfer_benchmark: %s\n", message.c_str());
    return false;
}

struct Rates {
    double bytes = 0;
    double pings = 0;
};

// False with a message when the simulator or the update run failed.
bool Measure(const Setting& setting, Rates& rates)
{
    const testing_support::TempFolder folder;
    // Already in its update program and saving at once: only the transfer is timed.
    const testing_support::TermSim terminal(folder, "start_program=update\nsaving_waits=0\n",
                                            L"--protocol " + std::to_wstring(setting.protocol) +
                                                L" --reply-delay-ms " + std::to_wstring(setting.delayMs));
    if (folder.Path().empty() || !terminal.Listening())
        return Failed("termsim did not start");
    const std::string bytes = PseudoRandomBytes(setting.fileBytes);
    const std::wstring pcFile = folder.File(L"transfer.bin");
    testing_support::WriteFileBytes(pcFile, bytes);

    rates.pings = PingsPerSecond(terminal.PortText(), setting.pings);
    int code = updater::kNoComponent;
    const double seconds = TransferSeconds(terminal.PortText(), pcFile, code);
    if (code != updater::kUpdateOk)
        return Failed("the update run ended with code " + std::to_string(code) +
                      (code == updater::kNoComponent ? " (is telecom.dll registered?)" : ""));
    if (testing_support::ReadFileBytes(terminal.StateFile(L"transfer.bin")) != bytes)
        return Failed("the file on the terminal differs");
    if (rates.pings <= 0)
        return Failed("a PING failed");
    rates.bytes = bytes.size() / seconds;
    return true;
}

}  // namespace

int wmain()
{
    const util::CComApartment com;
    if (!com.Ready()) {
        Failed("no COM");
        return 1;
    }
    Rates rates[4];
    std::printf("%-22s %10s %13s %11s\n", "", "bytes", "bytes/s", "PING/s");
    for (int i = 0; i < 4; ++i) {
        if (!Measure(kSettings[i], rates[i]))
            return 1;
        std::printf("%-22s %10zu %13.0f %11.0f\n", kSettings[i].name, kSettings[i].fileBytes, rates[i].bytes,
                    rates[i].pings);
        std::fflush(stdout);
    }
    std::printf("\nratio 2/1, no delay     %8.1fx   (goal at least 10x)\n", rates[1].bytes / rates[0].bytes);
    std::printf("ratio 2/1, 10 ms        %8.1fx   (goal at least 10x)\n", rates[3].bytes / rates[2].bytes);
    return 0;
}
