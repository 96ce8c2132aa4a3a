#include "FrameChannel.h"

#include "CompressedTransport.h"
#include "Deadline.h"

#include <optional>

namespace {

// A write costs the same for one frame as for many: frames sent ahead are gathered
// up to this much, few enough that the peer starts on them while more follow.
constexpr std::size_t kQueuedFramesMax = 32;
constexpr std::size_t kQueuedBytesMax = 4096;

}  // namespace

bool CFrameChannel::Send(const LinkFrame& frame, unsigned long timeoutMs)
{
    if (!m_transport)
        return false;
    Append(frame);
    return Flush(timeoutMs);
}

bool CFrameChannel::Send(const std::vector<LinkFrame>& frames, unsigned long timeoutMs)
{
    if (!m_transport)
        return false;
    for (const LinkFrame& frame : frames)
        Append(frame);
    return Flush(timeoutMs);
}

bool CFrameChannel::Queue(const LinkFrame& frame, unsigned long timeoutMs)
{
    if (!m_transport)
        return false;
    Append(frame);
    ++m_queuedFrames;
    m_queuedTimeoutMs = timeoutMs;
    if (m_queuedFrames < kQueuedFramesMax && m_queued.size() < kQueuedBytesMax)
        return true;
    return Flush(timeoutMs);
}

void CFrameChannel::Append(const LinkFrame& frame)
{
    AppendFrame(frame, m_queued);
    m_queued += '\n';
}

bool CFrameChannel::Flush(unsigned long timeoutMs)
{
    if (!m_queued.empty() && !m_transport->Write(m_queued, timeoutMs)) {
        Close();
        return false;
    }
    m_queued.clear();
    m_queuedFrames = 0;
    return true;
}

bool CFrameChannel::StartCompression(unsigned long timeoutMs)
{
    if (!m_transport || !Flush(timeoutMs))
        return false;
    // Bytes already read past the last line belong to the compressed stream, so they move to the
    // inflater instead of being parsed as lines.
    m_transport = std::make_unique<CCompressedTransport>(std::move(m_transport), m_reader.TakeUnread());
    return true;
}

void CFrameChannel::Close()
{
    m_transport.reset();
    m_queued.clear();
    m_queuedFrames = 0;
}

CFrameChannel::Received CFrameChannel::Receive(LinkFrame& frame, unsigned long timeoutMs)
{
    // A frame already read needs no clock: it is read only once a wait may come.
    std::optional<CDeadline> deadline;
    bool readOnce = false;
    while (m_transport) {
        switch (m_reader.Next(m_line)) {
        case CFrameLineReader::Result::Line:
            if (ParseFrame(m_line, frame))
                return Received::Frame;
            Close();
            return Received::Broken;
        case CFrameLineReader::Result::TooLong:
            Close();
            return Received::Broken;
        case CFrameLineReader::Result::NeedMore:
            break;
        }
        if (!deadline)
            deadline.emplace(timeoutMs);
        // Bytes that make no frame (a stream of empty lines) must not stretch the wait.
        if (readOnce && deadline->RemainingMs() == 0)
            return Received::Timeout;
        readOnce = true;
        if (!Flush(m_queuedTimeoutMs))
            return Received::Broken;
        m_received.clear();
        switch (m_transport->Read(m_received, deadline->RemainingMs())) {
        case ILinkTransport::ReadResult::Data:
            m_reader.Append(m_received.data(), m_received.size());
            break;
        case ILinkTransport::ReadResult::Timeout:
            return Received::Timeout;
        case ILinkTransport::ReadResult::Broken:
            Close();
            return Received::Broken;
        }
    }
    return Received::Broken;
}
