#include "Terminal.h"

#include <algorithm>

namespace {

bool MatchesAny(const std::vector<RequestPattern>& patterns, const LinkFrame& request)
{
    for (const RequestPattern& pattern : patterns) {
        if (pattern.Matches(request))
            return true;
    }
    return false;
}

}  // namespace

// The scenario and the state are kept by reference and must outlive the terminal.
CTerminal::CTerminal(const Scenario& scenario, CTerminalState& state, int protocol)
    : m_scenario(scenario), m_state(state), m_updateProgram(scenario.update, state.PathOf(L"")),
      m_protocol(protocol)
{
    AddIdentityCommands(m_commands);
    AddUploadCommands(m_commands);
    AddJournalCommands(m_commands);
    AddMaintenanceCommands(m_commands);
    AddUpdateCommands(m_commands);
    if (scenario.update.startInUpdateProgram)
        m_updateProgram.Start();
}

void CTerminal::Connect()
{
    m_replies.clear();
    TakeData(nullptr);
    m_requests = 0;
    m_linkProtocol = 1;
    m_updateProgram.Connect();
}

void CTerminal::QueueReplyList(std::vector<std::string> lines, bool ended)
{
    const std::size_t last = ended ? lines.size() : lines.size() - 1;
    for (std::size_t i = 0; i < lines.size(); ++i)
        m_replies.push_back(Reply{std::move(lines[i]), last - i});
    if (ended)
        m_replies.push_back(Reply{"\x04", 0});
}

void CTerminal::RestartIntoUpdateProgram()
{
    // Sets a flag only. The update program starts in TakeRestart, once the current request has
    // been handled.
    m_restarting = true;
}

bool CTerminal::TakeRestart(unsigned long& restartMs)
{
    if (!m_restarting)
        return false;
    m_restarting = false;
    m_updateProgram.Start();
    restartMs = m_scenario.update.restartMs;
    return true;
}

CTerminal::Action CTerminal::Handle(const LinkFrame& request, LinkFrame& response)
{
    const bool refusedByNumber = ++m_requests == m_scenario.refuseRequest;
    if (MatchesAny(m_scenario.silent, request))
        return Action::Silent;
    if (request.verb == "BYE")
        return Action::Hangup;

    response.seq = request.seq;
    response.verb = "OK";
    response.payload.clear();
    if (request.verb == "CMD")
        TakeData(nullptr);
    if (refusedByNumber || MatchesAny(m_scenario.refused, request)) {
        response.verb = "NO";
        response.payload = "refused by the scenario";
    } else if (m_updateProgram.Takes(request)) {
        std::vector<std::string> replies;
        if (!m_updateProgram.Handle(request, replies, response.payload))
            response.verb = "NO";
        for (const std::string& reply : replies)
            QueueReply(reply);
    } else if (request.verb == "PING") {
        if (AnswerPing(request, response))
            return Action::AnswerThenCompress;
    } else if (request.verb == "CMD") {
        if (!RunCommand(request.payload))
            response.verb = "NO";
    } else if (request.verb == "RECV") {
        AnswerReceive(response);
    } else if (request.verb == "DATA") {
        if (m_onData && !m_onData(*this, request.payload))
            response.verb = "NO";
    } else if (request.verb == "END") {
        if (m_onEnd && !m_onEnd(*this))
            response.verb = "NO";
    } else {
        response.verb = "NO";
        response.payload = "unknown request";
    }
    return Action::Answer;
}

// A PING offering version 2 or more makes the link speak the highest version both ends
// know; from then on every PONG says so (the PC may have missed the first). The first
// PONG 3 is the last frame sent uncompressed.
bool CTerminal::AnswerPing(const LinkFrame& request, LinkFrame& response)
{
    const int before = m_linkProtocol;
    // The version is agreed once per connection, as the lower of both ends: an offer of 3 with
    // m_protocol 2 gives 2, and later PINGs leave it there.
    if (m_linkProtocol == 1 && OfferedVersion(request.payload) >= 2 && m_protocol >= 2)
        m_linkProtocol = std::min(OfferedVersion(request.payload), m_protocol);
    response.verb = "PONG";
    if (m_linkProtocol >= 2)
        response.payload = std::to_string(m_linkProtocol);
    // True only for the PING that raises the link to 3, so compression is not started a second
    // time.
    return m_linkProtocol >= 3 && before < 3;
}

// On a version 2 or 3 link a list line says how many lines of its list follow.
void CTerminal::AnswerReceive(LinkFrame& response)
{
    response.verb = "LINE";
    if (m_replies.empty())
        return;
    Reply reply = std::move(m_replies.front());
    m_replies.pop_front();
    if (m_linkProtocol >= 2 && reply.furtherInList > 0) {
        response.verb = "MORE";
        response.payload = std::to_string(reply.furtherInList);
        if (!reply.text.empty())
            response.payload.append(1, ' ').append(reply.text);
    } else {
        response.payload = std::move(reply.text);
    }
}

bool CTerminal::RunCommand(const std::string& command)
{
    // The whole payload is the key, so a command with anything added to its text is a different
    // command.
    const auto handler = m_commands.find(command);
    // A command the terminal does not know is taken all the same.
    return handler == m_commands.end() || handler->second(*this);
}
