// "CFG" and "UPD": the scanning program's way into the update program.
#include "Terminal.h"

namespace {

// The end of a list of lines.
const char kListEnd[] = "\x04";

}  // namespace

void AddUpdateCommands(CommandTable& commands)
{
    commands["CFG"] = [](CTerminal& terminal) {
        terminal.QueueReply(kListEnd);
        return true;
    };
    // After its answer the terminal closes the link and restarts into the update program.
    commands["UPD"] = [](CTerminal& terminal) {
        terminal.RestartIntoUpdateProgram();
        return true;
    };
}
