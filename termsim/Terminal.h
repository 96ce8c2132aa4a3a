#pragma once
#include "LinkFrame.h"
#include "Scenario.h"
#include "TerminalState.h"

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
    void Connect() { m_replies.clear(); }
    Action Handle(const LinkFrame& request, LinkFrame& response);

    // For command handlers.
    TerminalState& State() { return m_state; }
    void QueueReply(const std::string& line) { m_replies.push_back(line); }

private:
    bool RunCommand(const std::string& command);

    const Scenario& m_scenario;
    TerminalState& m_state;
    CommandTable m_commands;
    std::deque<std::string> m_replies;
};

// The command groups; each adds its handlers to the table.
void AddIdentityCommands(CommandTable& commands);
