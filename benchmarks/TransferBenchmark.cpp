// Sends a 5 MB file with dravpush_pc's own update run through the registered
// telecom.dll to termsim.exe on loopback, and measures bare PING round trips of the
// same component and simulator before and after it. Prints bytes per second, round
// trips per second and their ratio: bytes per second / (100 bytes x round trips per
// second), the share of the link's pace that the transfer reaches (goal: at least 0.8).
#include "exchange/ITelecom.h"
#include "updater/Clock.h"
#include "updater/CommandLine.h"
#include "updater/Link.h"
#include "updater/Output.h"
#include "updater/UpdateRun.h"

#include "TempFolder.h"
#include "TermSim.h"

#include <windows.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

constexpr std::size_t kFileBytes = 5 * 1024 * 1024;
constexpr int kPingsPerRound = 3000;

class CComApartment {
public:
    CComApartment() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~CComApartment()
    {
        if (SUCCEEDED(result_))
            ::CoUninitialize();
    }
    CComApartment(const CComApartment&) = delete;
    CComApartment& operator=(const CComApartment&) = delete;
    bool Ready() const { return SUCCEEDED(result_); }

private:
    HRESULT result_;
};

// One reference to a new component instance, released at the end.
class CTelecomInstance {
public:
    CTelecomInstance()
    {
        CLSID clsid;
        if (SUCCEEDED(::CLSIDFromProgID(kTelecomProgId, &clsid)))
            ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITelecom,
                               reinterpret_cast<void**>(&telecom_));
    }
    ~CTelecomInstance()
    {
        if (telecom_)
            telecom_->Release();
    }
    CTelecomInstance(const CTelecomInstance&) = delete;
    CTelecomInstance& operator=(const CTelecomInstance&) = delete;

    ITelecom* Get() const { return telecom_; }
    // Hands the reference over (CLink takes it).
    ITelecom* Release()
    {
        ITelecom* telecom = telecom_;
        telecom_ = nullptr;
        return telecom;
    }

private:
    ITelecom* telecom_ = nullptr;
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
double PingsPerSecond(const std::wstring& port)
{
    CTelecomInstance telecom;
    if (!telecom.Get())
        return 0;
    BSTR text = ::SysAllocString(port.c_str());
    long result = 0;
    telecom.Get()->OpenPort(text, &result);
    ::SysFreeString(text);
    if (result < 1)
        return 0;
    const CStopwatch watch;
    for (int i = 0; i < kPingsPerRound; ++i) {
        telecom.Get()->WaitReady(3000, &result);
        if (result < 1)
            return 0;
    }
    const double seconds = watch.Seconds();
    telecom.Get()->ClosePort(&result);
    return kPingsPerRound / seconds;
}

// Seconds of one update run that sends the file; the run's code in code. The link is
// closed again at the end, so that the simulator serves the next connection.
double TransferSeconds(const std::wstring& port, const std::wstring& pcFile, int& code)
{
    CTelecomInstance telecom;
    updater::CLink link(telecom.Release());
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

int Fail(const char* message)
{
    std::fprintf(stderr, "transfer_benchmark: %s\n", message);
    return 1;
}

}  // namespace

int wmain()
{
    const CComApartment com;
    const testing_support::TempFolder folder;
    if (!com.Ready() || folder.Path().empty())
        return Fail("no COM or no temporary folder");
    // Already in its update program and saving at once: only the transfer is timed.
    const testing_support::TermSim terminal(folder, "start_program=update\nsaving_waits=0\n");
    if (!terminal.Listening())
        return Fail("termsim did not start");
    const std::string bytes = PseudoRandomBytes(kFileBytes);
    const std::wstring pcFile = folder.File(L"transfer.bin");
    testing_support::WriteFileBytes(pcFile, bytes);

    const double pingsBefore = PingsPerSecond(terminal.PortText());

    int code = updater::kNoComponent;
    const double seconds = TransferSeconds(terminal.PortText(), pcFile, code);

    const double pingsAfter = PingsPerSecond(terminal.PortText());

    if (code != updater::kUpdateOk)
        return Fail(("the update run ended with code " + std::to_string(code) +
                     (code == updater::kNoComponent ? " (is telecom.dll registered?)" : ""))
                        .c_str());
    if (testing_support::ReadFileBytes(terminal.StateFile(L"transfer.bin")) != bytes)
        return Fail("the file on the terminal differs");
    if (pingsBefore <= 0 || pingsAfter <= 0)
        return Fail("a PING failed");

    const double bytesPerSecond = bytes.size() / seconds;
    const double pingsPerSecond = (pingsBefore + pingsAfter) / 2;
    std::printf("file: %zu bytes in %zu chunks of 100\n", bytes.size(), (bytes.size() + 99) / 100);
    std::printf("transfer: %.2f s, %.0f bytes/s\n", seconds, bytesPerSecond);
    std::printf("PING round trips: %.0f per second (before %.0f, after %.0f)\n", pingsPerSecond, pingsBefore,
                pingsAfter);
    std::printf("ratio: %.2f (goal: at least 0.8)\n", bytesPerSecond / (100 * pingsPerSecond));
    return 0;
}
