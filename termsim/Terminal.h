#pragma once
#include "LinkFrame.h"
#include "Scenario.h"
#include "TerminalState.h"
#include "UpdateProgram.h"

#include <deque>
#include <functional>
#include <map>
#include <string>

class Terminal;

// Handles one command ("CMD text"); true answers OK, false NO.
using CommandHandler = std::function<bool(Terminal& terminal)>;
using CommandTable = std::map<std::string, CommandHandler>;

// The terminal program on the far end of the link: answers each request of the PC
// as the scenario and the state say.
class Terminal {
public:
    enum class Action {
        Answer,  // send the response
        Silent,  // send nothing
        Hangup,  // close the link (BYE)
    };

    Terminal(const Scenario& scenario, TerminalState& state);

    // A new connection starts with nothing queued.
    void Connect();
    Action Handle(const LinkFrame& request, LinkFrame& response);

    // True once after the answer of a command that restarts the terminal: the link
    // is to be closed and no connection taken for restartMs (UpdateScenario::kNever: for good).
    bool TakeRestart(unsigned long& restartMs);

    // For command handlers.
    TerminalState& State() { return m_state; }
    void QueueReply(const std::string& line) { m_replies.push_back(line); }
    void RestartIntoUpdateProgram();

private:
    bool RunCommand(const std::string& command);

    const Scenario& m_scenario;
    TerminalState& m_state;
    CommandTable m_commands;
    std::deque<std::string> m_replies;
    UpdateProgram m_updateProgram;
    bool m_restarting = false;
};

// The command groups; each adds its handlers to the table.
void AddIdentityCommands(CommandTable& commands);
void AddUpdateCommands(CommandTable& commands);
