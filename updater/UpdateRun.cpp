#include "updater/UpdateRun.h"

#include "updater/FileChunks.h"
#include "updater/Text.h"

namespace updater {

namespace {

// These names and the status texts below are compared exactly, case included, with what the
// terminal sends.
const wchar_t kScanningProgram[] = L"Pelvor";
const wchar_t kUpdateProgram[] = L"DRAVPUSH_MOB";
const wchar_t kSaving[] = L"FILESAVING. WAIT...";
const wchar_t kSaved[] = L"FILESAVING THREAD DONE";

// The terminal restarts into its update program after "UPD".
const unsigned kRestartWaitMs = 1500;
const unsigned kReconnectIntervalMs = 1000;
const std::uint64_t kReconnectLimitMs = 60000;
const unsigned kSavingPollMs = 250;
// The update program saves a terminal database of some megabytes within seconds; five
// minutes leave room for a slow card and still end a run whose save is never reported.
const std::uint64_t kSavingLimitMs = 5 * 60 * 1000;

}  // namespace

// Fields are compared as numbers: "4.2.9" is below, while "4.10" is not, since 10 is more than 3.
// A missing or non-numeric field counts as 0, so an empty version is below too.
bool IsBelowSwitchVersion(const std::wstring& version)
{
    const std::vector<std::wstring> fields = Split(version, L'.');
    const int major = fields.size() > 0 ? LeadingNumber(fields[0]) : 0;
    const int minor = fields.size() > 1 ? LeadingNumber(fields[1]) : 0;
    return major < 4 || (major == 4 && minor < 3);
}

// The run keeps references only; link, output and clock must outlive it.
CUpdateRun::CUpdateRun(CLink& link, IOutput& out, IClock& clock) : m_link(link), m_out(out), m_clock(clock) {}

int CUpdateRun::Run(std::vector<Command> commands)
{
    const std::wstring port = TakePort(commands);
    if (!m_link.IsCreated())
        return kNoComponent;
    if (!m_link.Open(port))
        return kPortNotOpened;

    Identity identity;
    // kUpdateOk is 0, so the branch is taken for errors only.
    if (const int code = Identify(identity))
        return code;
    if (identity.program == kScanningProgram) {
        if (IsBelowSwitchVersion(identity.version))
            return kPelvorTooOld;
        if (const int code = SwitchToUpdateProgram(port, identity))
            return code;
    }
    // After a switch this tests the fresh identity, so a terminal that came back with its old
    // program is refused here.
    if (identity.program != kUpdateProgram)
        return kNotUpdateProgram;

    if (!OpenSequence())
        return kExchangeFailed;
    for (const Command& command : commands) {
        m_out.Write(command.text + L"\n");
        // Other kinds of command are only echoed.
        if (command.kind != Command::Kind::Update)
            continue;
        if (const int code = UpdateFile(command)) {
            // The terminal stays in its receiving state unless told that the sequence ends.
            if (code != kExchangeFailed)
                CloseSequence();
            return code;
        }
    }
    return m_link.SendCommand(L"END") ? kUpdateOk : kExchangeFailed;
}

int CUpdateRun::Identify(Identity& identity)
{
    std::wstring reply;
    if (!m_link.SendCommand(L"--s") || !m_link.Receive(reply))
        return kIdentificationFailed;
    // A reply "Pelvor;4.3;x" gives program "Pelvor" and version "4.3"; further fields are ignored.
    const std::vector<std::wstring> fields = Split(reply, L';');
    if (fields.size() < 2)
        return kIdentificationFailed;
    identity.program = fields[0];
    identity.version = fields[1];
    return kUpdateOk;
}

int CUpdateRun::SwitchToUpdateProgram(const std::wstring& port, Identity& identity)
{
    std::wstring unused;
    // "CFG" is answered and its reply must be taken off the link; after "UPD" no reply is read.
    if (!m_link.SendCommand(L"CFG") || !m_link.Receive(unused) || !m_link.SendCommand(L"UPD"))
        return kExchangeFailed;
    if (const int code = ReconnectAfterSwitch(port))
        return code;
    // Overwrites the identity, so the caller judges the program that runs after the restart.
    return Identify(identity);
}

int CUpdateRun::ReconnectAfterSwitch(const std::wstring& port)
{
    m_clock.Sleep(kRestartWaitMs);
    // The limit starts after the restart wait and is tested before each attempt, so the last
    // attempt may finish past it.
    const std::uint64_t deadline = m_clock.NowMs() + kReconnectLimitMs;
    for (;;) {
        if (m_clock.NowMs() > deadline)
            return kTerminalNotBack;
        if (m_link.Open(port))
            return kUpdateOk;
        m_clock.Sleep(kReconnectIntervalMs);
    }
}

bool CUpdateRun::OpenSequence()
{
    return m_link.SendCommand(L"BEG") && m_link.SendData(L"Идет обновление") && m_link.EndData();
}

// Results are ignored because the run already has an error code to return.
void CUpdateRun::CloseSequence()
{
    m_link.SendCommand(L"END");
    m_link.EndData();
}

int CUpdateRun::UpdateFile(const Command& command)
{
    // Both file checks come before "SND", so the terminal is not told of a file that cannot be
    // sent.
    if (!FileExists(command.value))
        return kPcFileMissing;
    // A file that exists but cannot be read is not sent as an empty one.
    std::string bytes;
    if (!ReadWholeFile(command.value, bytes))
        return kPcFileMissing;
    return TransferFile(HexChunks(bytes), command.terminalPath);
}

int CUpdateRun::TransferFile(const std::vector<std::wstring>& chunks, const std::wstring& terminalPath)
{
    // The header holds the target path and the number of chunks, such as "path;12" for twelve
    // chunks.
    if (!m_link.SendCommand(L"SND") || !m_link.SendData(terminalPath + L";" + std::to_wstring(chunks.size())))
        return kExchangeFailed;
    m_link.EndData();
    std::wstring answer;
    std::wstring unused;
    // Both replies are taken before the first is judged, so a refusal leaves no second reply for a
    // later Receive.
    if (!m_link.Receive(answer) || !m_link.Receive(unused))
        return kExchangeFailed;
    if (answer != L"OK") {
        if (answer == L"DISC_FULL") {
            m_out.Write(L"Disc is full on device!\n");
            return kDiscFull;
        }
        m_out.Write(L"Cannot save file on device!\n");
        return kFileRefused;
    }
    for (const std::wstring& chunk : chunks) {
        if (!m_link.SendData(chunk))
            return kExchangeFailed;
    }
    // Ends the data even when there are no chunks; only then is the saving status awaited.
    if (!m_link.EndData())
        return kExchangeFailed;
    return WaitUntilSaved();
}

int CUpdateRun::WaitUntilSaved()
{
    // Statuses come in pairs: the status itself and one reply that is not used. An empty
    // status means the terminal has not answered yet; any status but the two known ones
    // says that the file was not saved.
    const std::uint64_t deadline = m_clock.NowMs() + kSavingLimitMs;
    for (;;) {
        std::wstring status;
        std::wstring unused;
        if (!m_link.Receive(status) || !m_link.Receive(unused))
            return kExchangeFailed;
        if (status == kSaved)
            return kUpdateOk;
        if (status != kSaving && !status.empty()) {
            m_out.Write(L"Cannot save file on device!\n");
            return kFileRefused;
        }
        if (m_clock.NowMs() >= deadline) {
            m_out.Write(L"The device did not report the file saved within 5 minutes!\n");
            return kExchangeFailed;
        }
        m_clock.Sleep(kSavingPollMs);
    }
}

}  // namespace updater
