// "--s" and "--h": the terminal program and the terminal hardware.
#include "Terminal.h"

// Registers handlers that look up the identity values when the command runs, not at registration.
void AddIdentityCommands(CommandTable& commands)
{
    commands["--s"] = [](CTerminal& terminal) {
        const CTerminalState& state = terminal.State();
        terminal.QueueReply(state.IdentityValue("program") + ';' + state.IdentityValue("version"));
        return true;
    };
    commands["--h"] = [](CTerminal& terminal) {
        const CTerminalState& state = terminal.State();
        // Fields are told apart by position, so an empty value still keeps its separator.
        terminal.QueueReply(state.IdentityValue("hardware") + ';' + state.IdentityValue("terminal") + ';' +
                            state.IdentityValue("device"));
        return true;
    };
}
