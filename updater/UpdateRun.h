#pragma once
#include "updater/Clock.h"
#include "updater/CommandLine.h"
#include "updater/Link.h"
#include "updater/Output.h"

#include <string>
#include <vector>

namespace updater {

// Exit codes of the program.
enum UpdateCode {
    kUpdateOk = 0,
    kNoComponent = 1,
    kPortNotOpened = 2,
    kExchangeFailed = 3,
    kTerminalNotBack = 4,
    kIdentificationFailed = 5,
    kPelvorTooOld = 7,
    kNotUpdateProgram = 8,
    kPcFileMissing = 9,
    kDiscFull = 10,
    kFileRefused = 11,
    kCommandLineError = 20,
};

// One update run over a link: identification, the switch of a "Pelvor" terminal
// into its update program, and the update sequence with every file of the list.
class CUpdateRun {
public:
    CUpdateRun(CLink& link, IOutput& out, IClock& clock);

    // Returns kUpdateOk or the error code.
    int Run(std::vector<Command> commands);

private:
    struct Identity {
        std::wstring program;
        std::wstring version;
    };

    int Identify(Identity& identity);
    int SwitchToUpdateProgram(const std::wstring& port, Identity& identity);
    int ReconnectAfterSwitch(const std::wstring& port);
    bool OpenSequence();
    void CloseSequence();
    int UpdateFile(const Command& command);
    int TransferFile(const std::vector<std::wstring>& chunks, const std::wstring& terminalPath);
    int WaitUntilSaved();

    CLink& m_link;
    IOutput& m_out;
    IClock& m_clock;
};

// True for a "Pelvor" version below 4.3: major and minor from the leading digits of
// the first two dotted fields.
bool IsBelowSwitchVersion(const std::wstring& version);

}  // namespace updater
