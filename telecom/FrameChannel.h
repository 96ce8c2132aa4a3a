#pragma once
#include "FrameLineReader.h"
#include "LinkFrame.h"
#include "LinkTransport.h"

#include <memory>
#include <vector>

// Frames over a transport, for both ends of the link. Anything that breaks the
// link (a lost connection, a line that is no frame, an overlong line) closes the
// channel; every later call fails at once.
class CFrameChannel {
public:
    enum class Received { Frame, Timeout, Broken };

    explicit CFrameChannel(std::unique_ptr<ILinkTransport> transport) : m_transport(std::move(transport)) {}

    bool IsOpen() const { return m_transport != nullptr; }
    void Close();

    // Writes the queued frames and then these, in one write.
    bool Send(const LinkFrame& frame, unsigned long timeoutMs);
    bool Send(const std::vector<LinkFrame>& frames, unsigned long timeoutMs);
    // A frame sent ahead: it goes out with the next write, at the latest before
    // Receive waits for the peer. False when a write failed.
    bool Queue(const LinkFrame& frame, unsigned long timeoutMs);
    Received Receive(LinkFrame& frame, unsigned long timeoutMs);
    // From here on both directions are compressed (protocol version 3): frames queued
    // so far go out as they are, bytes received after the last frame read are inflated.
    bool StartCompression(unsigned long timeoutMs);

private:
    void Append(const LinkFrame& frame);
    bool Flush(unsigned long timeoutMs);

    std::unique_ptr<ILinkTransport> m_transport;
    CFrameLineReader m_reader;
    std::string m_queued;
    // Kept from frame to frame, so that their blocks are reused.
    std::string m_line;
    std::string m_received;
    std::size_t m_queuedFrames = 0;
    unsigned long m_queuedTimeoutMs = 0;  // the write limit the queued frames were given
};
