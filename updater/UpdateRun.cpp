#include "updater/UpdateRun.h"

#include "updater/FileChunks.h"
#include "updater/Text.h"

namespace updater {

namespace {

const wchar_t kScanningProgram[] = L"Pelvor";
const wchar_t kUpdateProgram[] = L"DRAVPUSH_MOB";
const wchar_t kSaving[] = L"FILESAVING. WAIT...";
const wchar_t kSaved[] = L"FILESAVING THREAD DONE";

// The terminal restarts into its update program after "UPD".
const unsigned kRestartWaitMs = 1500;
const unsigned kReconnectIntervalMs = 1000;
const std::uint64_t kReconnectLimitMs = 60000;
const unsigned kSavingPollMs = 250;

}  // namespace

bool IsBelowSwitchVersion(const std::wstring& version)
{
    const std::vector<std::wstring> fields = Split(version, L'.');
    const int major = fields.size() > 0 ? LeadingNumber(fields[0]) : 0;
    const int minor = fields.size() > 1 ? LeadingNumber(fields[1]) : 0;
    return major < 4 || (major == 4 && minor < 3);
}

CUpdateRun::CUpdateRun(CLink& link, IOutput& out, IClock& clock) : link_(link), out_(out), clock_(clock) {}

int CUpdateRun::Run(std::vector<Command> commands)
{
    const std::wstring port = TakePort(commands);
    if (!link_.IsCreated())
        return kNoComponent;
    if (!link_.Open(port))
        return kPortNotOpened;

    Identity identity;
    if (const int code = Identify(identity))
        return code;
    if (identity.program == kScanningProgram) {
        if (IsBelowSwitchVersion(identity.version))
            return kPelvorTooOld;
        if (const int code = SwitchToUpdateProgram(port, identity))
            return code;
    }
    if (identity.program != kUpdateProgram)
        return kNotUpdateProgram;

    if (!OpenSequence())
        return kExchangeFailed;
    for (const Command& command : commands) {
        out_.Write(command.text + L"\n");
        if (command.kind != Command::Kind::Update)
            continue;
        if (const int code = UpdateFile(command)) {
            // The terminal stays in its receiving state unless told that the sequence ends.
            if (code != kExchangeFailed)
                CloseSequence();
            return code;
        }
    }
    return link_.SendCommand(L"END") ? kUpdateOk : kExchangeFailed;
}

int CUpdateRun::Identify(Identity& identity)
{
    std::wstring reply;
    if (!link_.SendCommand(L"--s") || !link_.Receive(reply))
        return kIdentificationFailed;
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
    if (!link_.SendCommand(L"CFG") || !link_.Receive(unused) || !link_.SendCommand(L"UPD"))
        return kExchangeFailed;
    if (const int code = ReconnectAfterSwitch(port))
        return code;
    return Identify(identity);
}

int CUpdateRun::ReconnectAfterSwitch(const std::wstring& port)
{
    clock_.Sleep(kRestartWaitMs);
    const std::uint64_t deadline = clock_.NowMs() + kReconnectLimitMs;
    for (;;) {
        if (clock_.NowMs() > deadline)
            return kTerminalNotBack;
        if (link_.Open(port))
            return kUpdateOk;
        clock_.Sleep(kReconnectIntervalMs);
    }
}

bool CUpdateRun::OpenSequence()
{
    return link_.SendCommand(L"BEG") && link_.SendData(L"Идет обновление") && link_.EndData();
}

void CUpdateRun::CloseSequence()
{
    link_.SendCommand(L"END");
    link_.EndData();
}

int CUpdateRun::UpdateFile(const Command& command)
{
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
    if (!link_.SendCommand(L"SND") || !link_.SendData(terminalPath + L";" + std::to_wstring(chunks.size())))
        return kExchangeFailed;
    link_.EndData();
    std::wstring answer;
    std::wstring unused;
    if (!link_.Receive(answer) || !link_.Receive(unused))
        return kExchangeFailed;
    if (answer != L"OK") {
        if (answer == L"DISC_FULL") {
            out_.Write(L"Disc is full on device!\n");
            return kDiscFull;
        }
        out_.Write(L"Cannot save file on device!\n");
        return kFileRefused;
    }
    for (const std::wstring& chunk : chunks) {
        if (!link_.SendData(chunk))
            return kExchangeFailed;
    }
    if (!link_.EndData())
        return kExchangeFailed;
    return WaitUntilSaved();
}

int CUpdateRun::WaitUntilSaved()
{
    // Statuses come in pairs: the status itself and one reply that is not used.
    std::wstring status;
    std::wstring unused;
    if (!link_.Receive(status))
        return kExchangeFailed;
    for (;;) {
        if (!link_.Receive(unused))
            return kExchangeFailed;
        if (status == kSaving)
            clock_.Sleep(kSavingPollMs);
        else if (status == kSaved)
            return kUpdateOk;
        if (!link_.Receive(status))
            return kExchangeFailed;
    }
}

}  // namespace updater
