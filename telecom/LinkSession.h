#pragma once
#include "FrameChannel.h"

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>

// The PC end of the link at the level of frames: requests numbered from 1, each
// answered by a response with the same SEQ, in the order sent. Answers to requests
// that timed out earlier are dropped.
class CLinkSession {
public:
    explicit CLinkSession(std::unique_ptr<ILinkTransport> transport) : m_channel(std::move(transport)) {}

    bool IsOpen() const { return m_channel.IsOpen(); }

    // Sends the request with the next SEQ without waiting for its response. False
    // when nothing could be sent: no open link, a frame too long (the link stays
    // open), or a write that failed (the link is closed).
    bool Send(const std::string& verb, const std::string& payload, unsigned long timeoutMs);

    // Requests sent whose responses are not read yet, all or those of one verb.
    std::size_t Outstanding() const { return m_outstanding.size(); }
    std::size_t Outstanding(const std::string& verb) const;
    // The verb of the oldest of them; empty when there is none.
    const std::string& OldestVerb() const;

    // Waits up to timeoutMs for the response to the oldest outstanding request. False
    // when none came: nothing in time (that request is given up, the link stays
    // open) or a broken link (closed, nothing outstanding any more).
    bool ReadResponse(unsigned long timeoutMs, LinkFrame& response);

    // Send and ReadResponse within one time limit, with nothing else outstanding.
    bool Request(const std::string& verb, const std::string& payload, unsigned long timeoutMs,
                 LinkFrame& response);

    // Version 3 agreed: both directions compressed from here on. False (the link
    // closed) when what was queued could not be written.
    bool StartCompression(unsigned long timeoutMs);

    // BYE, which gets no response, then the link is closed.
    void Close();

private:
    struct Sent {
        unsigned long seq;
        std::string verb;
    };

    void DropOldest();
    void Break();

    CFrameChannel m_channel;
    unsigned long m_lastSeq = 0;
    LinkFrame m_request;
    std::deque<Sent> m_outstanding;
    std::map<std::string, std::size_t> m_outstandingByVerb;
};
