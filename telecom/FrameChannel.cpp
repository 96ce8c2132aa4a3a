#include "FrameChannel.h"

#include "Deadline.h"

bool FrameChannel::Send(const LinkFrame& frame, unsigned long timeoutMs)
{
    return Send(std::vector<LinkFrame>{frame}, timeoutMs);
}

bool FrameChannel::Send(const std::vector<LinkFrame>& frames, unsigned long timeoutMs)
{
    if (!m_transport)
        return false;
    std::string bytes;
    for (const LinkFrame& frame : frames)
        bytes += FormatFrame(frame) + '\n';
    if (!m_transport->Write(bytes, timeoutMs)) {
        Close();
        return false;
    }
    return true;
}

FrameChannel::Received FrameChannel::Receive(LinkFrame& frame, unsigned long timeoutMs)
{
    const Deadline deadline(timeoutMs);
    bool readOnce = false;
    while (m_transport) {
        std::string line;
        switch (m_reader.Next(line)) {
        case LineReader::Result::Line:
            if (ParseFrame(line, frame))
                return Received::Frame;
            Close();
            return Received::Broken;
        case LineReader::Result::TooLong:
            Close();
            return Received::Broken;
        case LineReader::Result::NeedMore:
            break;
        }
        // Bytes that make no frame (a stream of empty lines) must not stretch the wait.
        if (readOnce && deadline.RemainingMs() == 0)
            return Received::Timeout;
        readOnce = true;
        std::string received;
        switch (m_transport->Read(received, deadline.RemainingMs())) {
        case LinkTransport::ReadResult::Data:
            m_reader.Append(received.data(), received.size());
            break;
        case LinkTransport::ReadResult::Timeout:
            return Received::Timeout;
        case LinkTransport::ReadResult::Broken:
            Close();
            return Received::Broken;
        }
    }
    return Received::Broken;
}
