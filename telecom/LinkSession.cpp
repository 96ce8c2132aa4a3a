#include "LinkSession.h"

#include "Deadline.h"

namespace {

// BYE is written even to a terminal that stopped reading, but never waits long.
constexpr unsigned long kByeTimeoutMs = 1000;

}  // namespace

bool CLinkSession::Send(const std::string& verb, const std::string& payload, unsigned long timeoutMs)
{
    if (!m_channel.IsOpen())
        return false;
    // One frame for every request, so that its blocks are reused.
    m_request.seq = m_lastSeq + 1;
    m_request.verb = verb;
    m_request.payload = payload;
    if (FrameSize(m_request) > kMaxFrameBytes)
        return false;
    ++m_lastSeq;
    if (!m_channel.Queue(m_request, timeoutMs)) {
        Break();
        return false;
    }
    m_outstanding.push_back(Sent{m_request.seq, verb});
    ++m_outstandingByVerb[verb];
    return true;
}

std::size_t CLinkSession::Outstanding(const std::string& verb) const
{
    const auto counted = m_outstandingByVerb.find(verb);
    return counted == m_outstandingByVerb.end() ? 0 : counted->second;
}

const std::string& CLinkSession::OldestVerb() const
{
    static const std::string none;
    return m_outstanding.empty() ? none : m_outstanding.front().verb;
}

void CLinkSession::DropOldest()
{
    --m_outstandingByVerb[m_outstanding.front().verb];
    m_outstanding.pop_front();
}

bool CLinkSession::ReadResponse(unsigned long timeoutMs, LinkFrame& response)
{
    if (m_outstanding.empty())
        return false;
    const unsigned long expected = m_outstanding.front().seq;
    const CDeadline deadline(timeoutMs);
    for (bool first = true;; first = false) {
        switch (m_channel.Receive(response, first ? timeoutMs : deadline.RemainingMs())) {
        case CFrameChannel::Received::Frame:
            break;
        case CFrameChannel::Received::Timeout:
            DropOldest();
            return false;
        case CFrameChannel::Received::Broken:
            Break();
            return false;
        }
        if (response.seq == expected) {
            DropOldest();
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
            DropOldest();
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
    m_outstandingByVerb.clear();
}
