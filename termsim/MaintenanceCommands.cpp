// Commands of the terminal as a whole: "303" sets its clock (time.txt), "001" clears
// the journal, "881" ... "887" set the current operation, employee, address and
// document (selection.txt), "1F2" sends the info table (info.txt).
#include "StateLines.h"
#include "Terminal.h"

#include <cctype>

namespace {

// "YYYYMMDDhhmmss"
bool IsTimeStamp(const std::string& text)
{
    if (text.size() != 14)
        return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

void AddSelection(CommandTable& commands, const char* command, const char* key)
{
    commands[command] = [key](CTerminal& terminal) {
        terminal.TakeData([key](CTerminal& owner, const std::string& value) {
            return WriteStateValue(owner.State(), L"selection.txt", key, value);
        });
        return true;
    };
}

}  // namespace

void AddMaintenanceCommands(CommandTable& commands)
{
    commands["303"] = [](CTerminal& terminal) {
        terminal.TakeData([](CTerminal& owner, const std::string& stamp) {
            return IsTimeStamp(stamp) && WriteStateLines(owner.State(), L"time.txt", {stamp});
        });
        return true;
    };
    commands["001"] = [](CTerminal& terminal) { return WriteStateLines(terminal.State(), L"journal.txt", {}); };
    AddSelection(commands, "881", "operation");
    AddSelection(commands, "883", "employee");
    AddSelection(commands, "885", "address");
    AddSelection(commands, "887", "document");
    commands["1F2"] = [](CTerminal& terminal) {
        terminal.QueueReplyList(ReadStateLines(terminal.State(), L"info.txt"));
        return true;
    };
}
