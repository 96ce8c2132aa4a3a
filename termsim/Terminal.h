#pragma once
#include "LinkFrame.h"
#include "Scenario.h"
#include "TerminalState.h"
#include "UpdateProgram.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CTerminal;

// Handles one command ("CMD text"); true answers OK, false NO.
using CommandHandler = std::function<bool(CTerminal& terminal)>;
using CommandTable = std::map<std::string, CommandHandler>;
// Takes one data string ("DATA text") or the end of a block ("END") after a command;
// true answers OK, false NO.
using DataHandler = std::function<bool(CTerminal& terminal, const std::string& data)>;
using EndHandler = std::function<bool(CTerminal& terminal)>;

// The terminal program on the far end of the link: answers each request of the PC
// as the scenario and the state say.
class CTerminal {
public:
    enum class Action {
        Answer,  // send the response
        AnswerThenCompress,  // send the response, then both directions are compressed
        Silent,  // send nothing
        Hangup,  // close the link (BYE)
    };

    // protocol: the highest link protocol version it agrees on (1 to 3).
    CTerminal(const Scenario& scenario, CTerminalState& state, int protocol = kHighestProtocolVersion);

    // A new connection starts with nothing queued, its requests counted from 1 and
    // link protocol version 1 until the PC offers more.
    void Connect();
    Action Handle(const LinkFrame& request, LinkFrame& response);

    // True once after the answer of a command that restarts the terminal: the link
    // is to be closed and no connection taken for restartMs (UpdateScenario::kNever: for good).
    bool TakeRestart(unsigned long& restartMs);

    // For command handlers.
    CTerminalState& State() { return m_state; }
    void QueueReply(const std::string& line) { m_replies.push_back(Reply{line, 0}); }
    // The lines and the U+0004 line that ends the list; without it when not ended.
    void QueueReplyList(std::vector<std::string> lines, bool ended = true);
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
    struct Reply {
        std::string text;
        std::size_t furtherInList;  // lines of the same list queued after it
    };

    bool RunCommand(const std::string& command);
    // True when the answer switches the link to version 3.
    bool AnswerPing(const LinkFrame& request, LinkFrame& response);
    void AnswerReceive(LinkFrame& response);

    const Scenario& m_scenario;
    CTerminalState& m_state;
    CommandTable m_commands;
    std::deque<Reply> m_replies;
    CUpdateProgram m_updateProgram;
    bool m_restarting = false;
    DataHandler m_onData;
    EndHandler m_onEnd;
    unsigned long m_requests = 0;
    const int m_protocol;
    int m_linkProtocol = 1;
};

// The command groups; each adds its handlers to the table.
void AddIdentityCommands(CommandTable& commands);
void AddUpdateCommands(CommandTable& commands);
void AddUploadCommands(CommandTable& commands);
void AddJournalCommands(CommandTable& commands);
void AddMaintenanceCommands(CommandTable& commands);
