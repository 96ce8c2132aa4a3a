#pragma once
#include "FrameChannel.h"

#include <memory>
#include <string>

// The PC end of the link: one request at a time, each answered by a response with
// the same SEQ. Answers to earlier requests that timed out are dropped.
class LinkSession {
public:
    explicit LinkSession(std::unique_ptr<LinkTransport> transport) : m_channel(std::move(transport)) {}

    bool IsOpen() const { return m_channel.IsOpen(); }

    // Sends the request with the next SEQ and waits up to timeoutMs for its response.
    // False when none came: nothing in time (the link stays open), a broken link
    // (closed), or a frame too long to send (nothing sent).
    bool Request(const std::string& verb, const std::string& payload, unsigned long timeoutMs,
                 LinkFrame& response);

    // BYE, which gets no response, then the link is closed.
    void Close();

private:
    FrameChannel m_channel;
    unsigned long m_lastSeq = 0;
};
