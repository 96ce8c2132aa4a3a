#pragma once
#include "LineReader.h"
#include "LinkFrame.h"
#include "LinkTransport.h"

#include <memory>
#include <vector>

// Frames over a transport, for both ends of the link. Anything that breaks the
// link (a lost connection, a line that is no frame, an overlong line) closes the
// channel; every later call fails at once.
class FrameChannel {
public:
    enum class Received { Frame, Timeout, Broken };

    explicit FrameChannel(std::unique_ptr<LinkTransport> transport) : m_transport(std::move(transport)) {}

    bool IsOpen() const { return m_transport != nullptr; }
    void Close() { m_transport.reset(); }

    bool Send(const LinkFrame& frame, unsigned long timeoutMs);
    // Several frames in one write.
    bool Send(const std::vector<LinkFrame>& frames, unsigned long timeoutMs);
    Received Receive(LinkFrame& frame, unsigned long timeoutMs);

private:
    std::unique_ptr<LinkTransport> m_transport;
    LineReader m_reader;
};
