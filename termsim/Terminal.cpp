#include "Terminal.h"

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

Terminal::Terminal(const Scenario& scenario, TerminalState& state)
    : m_scenario(scenario), m_state(state), m_updateProgram(scenario.update, state.PathOf(L""))
{
    AddIdentityCommands(m_commands);
    AddUploadCommands(m_commands);
    AddJournalCommands(m_commands);
    AddMaintenanceCommands(m_commands);
    AddUpdateCommands(m_commands);
    if (scenario.update.startInUpdateProgram)
        m_updateProgram.Start();
}

void Terminal::Connect()
{
    m_replies.clear();
    TakeData(nullptr);
    m_requests = 0;
    m_updateProgram.Connect();
}

void Terminal::RestartIntoUpdateProgram()
{
    m_restarting = true;
}

bool Terminal::TakeRestart(unsigned long& restartMs)
{
    if (!m_restarting)
        return false;
    m_restarting = false;
    m_updateProgram.Start();
    restartMs = m_scenario.update.restartMs;
    return true;
}

Terminal::Action Terminal::Handle(const LinkFrame& request, LinkFrame& response)
{
    const bool refusedByNumber = ++m_requests == m_scenario.refuseRequest;
    if (MatchesAny(m_scenario.silent, request))
        return Action::Silent;
    if (request.verb == "BYE")
        return Action::Hangup;

    response = LinkFrame{request.seq, "OK", std::string()};
    if (request.verb == "CMD")
        TakeData(nullptr);
    if (refusedByNumber || MatchesAny(m_scenario.refused, request)) {
        response.verb = "NO";
        response.payload = "refused by the scenario";
    } else if (m_updateProgram.Takes(request)) {
        std::vector<std::string> replies;
        if (!m_updateProgram.Handle(request, replies, response.payload))
            response.verb = "NO";
        m_replies.insert(m_replies.end(), replies.begin(), replies.end());
    } else if (request.verb == "PING") {
        response.verb = "PONG";
    } else if (request.verb == "CMD") {
        if (!RunCommand(request.payload))
            response.verb = "NO";
    } else if (request.verb == "RECV") {
        response.verb = "LINE";
        if (!m_replies.empty()) {
            response.payload = m_replies.front();
            m_replies.pop_front();
        }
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

bool Terminal::RunCommand(const std::string& command)
{
    const auto handler = m_commands.find(command);
    // A command the terminal does not know is taken all the same.
    return handler == m_commands.end() || handler->second(*this);
}
