#include "LinkSession.h"

#include "Deadline.h"

namespace {

// BYE is written even to a terminal that stopped reading, but never waits long.
constexpr unsigned long kByeTimeoutMs = 1000;

}  // namespace

bool LinkSession::Request(const std::string& verb, const std::string& payload, unsigned long timeoutMs,
                          LinkFrame& response)
{
    if (!m_channel.IsOpen())
        return false;
    const LinkFrame request{m_lastSeq + 1, verb, payload};
    if (FormatFrame(request).size() > kMaxFrameBytes)
        return false;
    ++m_lastSeq;

    const Deadline deadline(timeoutMs);
    if (!m_channel.Send(request, timeoutMs))
        return false;
    for (;;) {
        if (m_channel.Receive(response, deadline.RemainingMs()) != FrameChannel::Received::Frame)
            return false;
        if (response.seq == request.seq)
            return true;
        if (response.seq > request.seq) {
            // An answer to a request not yet made: the two ends no longer agree.
            m_channel.Close();
            return false;
        }
        // A late answer to a request that timed out: keep waiting for ours, but not
        // beyond the time limit however many of them come.
        if (deadline.RemainingMs() == 0)
            return false;
    }
}

void LinkSession::Close()
{
    if (!m_channel.IsOpen())
        return;
    m_channel.Send(LinkFrame{++m_lastSeq, "BYE", std::string()}, kByeTimeoutMs);
    m_channel.Close();
}
