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
// Takes one data string ("DATA text") or the end of a block ("END") after a command;
// true answers OK, false NO.
using DataHandler = std::function<bool(Terminal& terminal, const std::string& data)>;
using EndHandler = std::function<bool(Terminal& terminal)>;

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

    // A new connection starts with nothing queued and its requests counted from 1.
    void Connect();
    Action Handle(const LinkFrame& request, LinkFrame& response);

    // True once after the answer of a command that restarts the terminal: the link
    // is to be closed and no connection taken for restartMs (UpdateScenario::kNever: for good).
    bool TakeRestart(unsigned long& restartMs);

    // For command handlers.
    TerminalState& State() { return m_state; }
    void QueueReply(const std::string& line) { m_replies.push_back(line); }
    void RestartIntoUpdateProgram();
    const Scenario& CurrentScenario() const { return m_scenario; }
    // Where the data strings and the end of the block after this command go; the
    // next command ends it. Without a handler they are taken and dropped.
    void TakeData(DataHandler onData, EndHandler onEnd = nullptr)
    {
        m_onData = std::move(onData);
        m_onEnd = std::move(onEnd);
    }

private:
    bool RunCommand(const std::string& command);

    const Scenario& m_scenario;
    TerminalState& m_state;
    CommandTable m_commands;
    std::deque<std::string> m_replies;
    UpdateProgram m_updateProgram;
    bool m_restarting = false;
    DataHandler m_onData;
    EndHandler m_onEnd;
    unsigned long m_requests = 0;
};

// The command groups; each adds its handlers to the table.
void AddIdentityCommands(CommandTable& commands);
void AddUpdateCommands(CommandTable& commands);
void AddUploadCommands(CommandTable& commands);
void AddJournalCommands(CommandTable& commands);
void AddMaintenanceCommands(CommandTable& commands);
