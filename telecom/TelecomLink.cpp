#include "TelecomLink.h"

#include <algorithm>
#include <cctype>

namespace {

// Every request but PING waits this long for its response.
constexpr unsigned long kResponseTimeoutMs = 10000;
// Requests sent ahead go out a batch at a time, not one for each answer read: on a slow
// line each write is a compressed block of its own with its flush, and the terminal
// answers what came in one write in one write. The window keeps the line busy meanwhile.
constexpr std::size_t kBatch = 32;

// "n text" or "n": the lines still queued, and the reply left in the payload. A count
// above the window counts as the window.
bool ParseMore(std::string& payload, std::size_t& queued)
{
    const std::size_t space = std::min(payload.find(' '), payload.size());
    if (space == 0 || space > 9 ||
        !std::all_of(payload.begin(), payload.begin() + space, [](unsigned char c) { return std::isdigit(c); }))
        return false;
    queued = std::min<std::size_t>(std::stoul(payload.substr(0, space)), CTelecomLink::kWindow);
    payload.erase(0, space + 1);
    return true;
}

}  // namespace

bool CTelecomLink::WaitReady(unsigned long timeoutMs)
{
    // A version 1 terminal ignores the payload of PING.
    const std::string offer = m_offered || m_offer < 2 ? std::string() : std::to_string(m_offer);
    LinkFrame response;
    const bool ready = Ask("PING", offer, timeoutMs, "PONG", response);
    m_offered = true;
    if (ready && !m_agreed) {
        m_agreed = true;
        m_version = std::min(OfferedVersion(response.payload), m_offer);
        // The terminal compresses all it sends after this PONG; so does the PC from now.
        if (m_version >= 3 && !m_session.StartCompression(kResponseTimeoutMs))
            return false;
    }
    return ready;
}

bool CTelecomLink::Command(const std::string& text)
{
    LinkFrame response;
    return Ask("CMD", text, kResponseTimeoutMs, "OK", response);
}

bool CTelecomLink::Data(const std::string& text)
{
    if (m_failed)
        return false;
    const std::size_t window = m_version >= 2 ? kWindow : 1;
    if (m_session.Outstanding() >= window) {
        const std::size_t refillFrom = window > kBatch ? window - kBatch : 0;
        while (m_session.Outstanding() > refillFrom) {
            if (!ReadOldest())
                return false;
        }
    }
    if (!m_session.Send("DATA", text, kResponseTimeoutMs))
        return false;
    return m_version >= 2 || ReadOldest();
}

bool CTelecomLink::EndData()
{
    LinkFrame response;
    return Ask("END", std::string(), kResponseTimeoutMs, "OK", response);
}

bool CTelecomLink::Receive(std::string& text)
{
    text.clear();
    if (m_failed)
        return false;
    if (m_replies.empty() && m_session.Outstanding("RECV") == 0) {
        // The reply request counts in the window like the data strings sent ahead of it.
        while (m_session.Outstanding() >= (m_version >= 2 ? kWindow : 1)) {
            if (!ReadOldest())
                return false;
        }
        if (!m_session.Send("RECV", std::string(), kResponseTimeoutMs))
            return false;
    }
    while (m_replies.empty()) {
        if (!ReadOldest())
            return false;
    }
    text = std::move(m_replies.front());
    m_replies.pop_front();
    RequestAhead();
    return true;
}

void CTelecomLink::Close()
{
    // BYE ends the terminal's side at once: the answers on the way are read first.
    if (!m_failed)
        ReadAll();
    m_session.Close();
}

bool CTelecomLink::Ask(const char* verb, const std::string& payload, unsigned long timeoutMs, const char* expected,
                      LinkFrame& response)
{
    return !m_failed && ReadAll() && m_session.Request(verb, payload, timeoutMs, response) &&
           response.verb == expected;
}

bool CTelecomLink::ReadAll()
{
    while (m_session.Outstanding() > 0) {
        if (!ReadOldest())
            return false;
    }
    return true;
}

bool CTelecomLink::ReadOldest()
{
    const std::string requestVerb = m_session.OldestVerb();
    if (m_session.ReadResponse(kResponseTimeoutMs, m_response) && Take(requestVerb, m_response))
        return true;
    // The call that sent it has already returned success: later calls report it.
    if (m_version >= 2)
        m_failed = true;
    return false;
}

bool CTelecomLink::Take(const std::string& requestVerb, LinkFrame& response)
{
    if (requestVerb != "RECV")
        return response.verb == "OK";
    std::size_t queued = 0;
    if (response.verb != "LINE" && (m_version < 2 || response.verb != "MORE" || !ParseMore(response.payload, queued)))
        return false;
    m_replies.push_back(std::move(response.payload));
    m_queued = queued;
    return true;
}

void CTelecomLink::RequestAhead()
{
    const std::size_t asked = m_session.Outstanding("RECV");
    const std::size_t room =
        std::min(m_queued - std::min(m_queued, asked), kWindow - std::min(kWindow, m_session.Outstanding()));
    if (m_failed || (room < kBatch && asked > 0))
        return;
    for (std::size_t i = 0; i < room && m_session.Send("RECV", std::string(), kResponseTimeoutMs); ++i) {
    }
}
