#include "CompressedTransport.h"

#include "Deadline.h"

namespace {

// Inflated bytes handed up per read: a frame and a little more, so a line that grows
// past the frame limit is seen before much more of it is inflated.
constexpr std::size_t kInflatedBytesMax = 64 * 1024;

// Serial lines carry at most about 92 KB/s (921,600 baud). A link that has taken more
// than this is no serial line: there compressing costs more time than it saves.
constexpr double kFastLinkBytesPerSecond = 150 * 1024;
// The rate of the latest stretch of writes this long decides: a link seen fast (or slow)
// changes level within a stretch, while a window of frames that a slow line's buffers
// take at once (128 frames, some 15 KB compressed) stays well below the fast rate.
constexpr std::chrono::milliseconds kStretch{250};
// A stretch also ends once it has written this much, so that a short transfer on a fast
// link is not compressed throughout. A serial line cannot take it within a stretch: even
// at 921,600 baud it takes a window and some 23 KB more in 250 ms.
constexpr std::uint64_t kStretchBytes = 64 * 1024;
constexpr int kLineLevel = 6;
// Stored blocks: next to no work on either end, and still the one DEFLATE stream.
constexpr int kFastLevel = 0;
// Before the link's speed is known: zlib's fastest compression, which costs a fast link
// little and still takes most of what a slow line gains.
constexpr int kFirstLevel = 1;

}  // namespace

CCompressedTransport::CCompressedTransport(std::unique_ptr<ILinkTransport> inner, const std::string& received)
    : m_inner(std::move(inner)), m_level(kFirstLevel)
{
    m_inflater.Append(received.data(), received.size());
}

ILinkTransport::ReadResult CCompressedTransport::Read(std::string& received, unsigned long timeoutMs)
{
    const CDeadline deadline(timeoutMs);
    for (bool readOnce = false;; readOnce = true) {
        switch (m_inflater.Inflate(received, kInflatedBytesMax)) {
        case CRawInflater::Result::Data: return ReadResult::Data;
        case CRawInflater::Result::Broken: return ReadResult::Broken;
        case CRawInflater::Result::NeedMore: break;
        }
        // A piece of a block, or only flush markers: wait on for the rest, but a stream of
        // bytes that inflate to nothing must not stretch the wait.
        if (readOnce && deadline.RemainingMs() == 0)
            return ReadResult::Timeout;
        m_compressed.clear();
        const ReadResult result = m_inner->Read(m_compressed, deadline.RemainingMs());
        if (result != ReadResult::Data)
            return result;
        m_inflater.Append(m_compressed.data(), m_compressed.size());
    }
}

void CCompressedTransport::ChooseLevel(Clock::time_point now)
{
    if (m_stretchBytes == 0) {  // the link's first write
        m_stretchStart = now;
        return;
    }
    const auto elapsed = now - m_stretchStart;
    if (elapsed < kStretch && m_stretchBytes < kStretchBytes)
        return;
    const double rate = m_stretchBytes / std::chrono::duration<double>(elapsed).count();
    m_level = rate > kFastLinkBytesPerSecond ? kFastLevel : kLineLevel;
    m_stretchStart = now;
    m_stretchBytes = 0;
}

bool CCompressedTransport::Write(const std::string& bytes, unsigned long timeoutMs)
{
    ChooseLevel(Clock::now());
    m_compressed.clear();
    if (!m_deflater.SetLevel(m_level) || !m_deflater.Compress(bytes, m_compressed))
        return false;
    m_stretchBytes += m_compressed.size();
    return m_inner->Write(m_compressed, timeoutMs);
}
