#include "LinkSession.h"

#include "Deadline.h"

#include <algorithm>

namespace {

// BYE is written even to a terminal that stopped reading, but never waits long.
constexpr unsigned long kByeTimeoutMs = 1000;

}  // namespace

bool CLinkSession::Send(const std::string& verb, const std::string& payload, unsigned long timeoutMs)
{
    if (!m_channel.IsOpen())
        return false;
    const LinkFrame request{m_lastSeq + 1, verb, payload};
    if (FormatFrame(request).size() > kMaxFrameBytes)
        return false;
    ++m_lastSeq;
    if (!m_channel.Queue(request, timeoutMs)) {
        Break();
        return false;
    }
    m_outstanding.push_back(Sent{request.seq, verb});
    return true;
}

std::size_t CLinkSession::Outstanding(const std::string& verb) const
{
    return std::count_if(m_outstanding.begin(), m_outstanding.end(),
                         [&](const Sent& sent) { return sent.verb == verb; });
}

std::string CLinkSession::OldestVerb() const
{
    return m_outstanding.empty() ? std::string() : m_outstanding.front().verb;
}

bool CLinkSession::ReadResponse(unsigned long timeoutMs, LinkFrame& response)
{
    if (m_outstanding.empty())
        return false;
    const unsigned long expected = m_outstanding.front().seq;
    const CDeadline deadline(timeoutMs);
    for (;;) {
        switch (m_channel.Receive(response, deadline.RemainingMs())) {
        case CFrameChannel::Received::Frame:
            break;
        case CFrameChannel::Received::Timeout:
            m_outstanding.pop_front();
            return false;
        case CFrameChannel::Received::Broken:
            Break();
            return false;
        }
        if (response.seq == expected) {
            m_outstanding.pop_front();
            return true;
        }
        if (response.seq > expected) {
            // An answer out of turn or to a request not yet made: the two ends no longer agree.
            Break();
            return false;
        }
        // A late answer to a request that timed out: keep waiting for ours, but not
        // beyond the time limit however many of them come.
        if (deadline.RemainingMs() == 0) {
            m_outstanding.pop_front();
            return false;
        }
    }
}

bool CLinkSession::Request(const std::string& verb, const std::string& payload, unsigned long timeoutMs,
                          LinkFrame& response)
{
    const CDeadline deadline(timeoutMs);
    return Send(verb, payload, timeoutMs) && ReadResponse(deadline.RemainingMs(), response);
}

bool CLinkSession::StartCompression(unsigned long timeoutMs)
{
    if (m_channel.StartCompression(timeoutMs))
        return true;
    Break();
    return false;
}

void CLinkSession::Close()
{
    if (!m_channel.IsOpen())
        return;
    m_channel.Send(LinkFrame{++m_lastSeq, "BYE", std::string()}, kByeTimeoutMs);
    Break();
}

void CLinkSession::Break()
{
    m_channel.Close();
    m_outstanding.clear();
}
