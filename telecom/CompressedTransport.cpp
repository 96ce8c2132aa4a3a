#include "CompressedTransport.h"

#include "Deadline.h"

namespace {

// Inflated bytes handed up per read: a frame and a little more, so a line that grows
// past the frame limit is seen before much more of it is inflated.
constexpr std::size_t kInflatedBytesMax = 64 * 1024;

// Serial lines carry at most about 92 KB/s (921,600 baud). A link that has taken more
// than this is no serial line: there the fast level costs less time than it loses.
constexpr double kFastLinkBytesPerSecond = 150 * 1024;
// The rate counts only once the first window has gone out, which no line holds back.
constexpr std::chrono::milliseconds kRateAfter{100};
constexpr int kLineLevel = 6;
constexpr int kFastLevel = 1;

}  // namespace

CompressedTransport::CompressedTransport(std::unique_ptr<LinkTransport> inner, const std::string& received)
    : m_inner(std::move(inner))
{
    m_inflater.Append(received.data(), received.size());
}

LinkTransport::ReadResult CompressedTransport::Read(std::string& received, unsigned long timeoutMs)
{
    const Deadline deadline(timeoutMs);
    for (bool readOnce = false;; readOnce = true) {
        switch (m_inflater.Inflate(received, kInflatedBytesMax)) {
        case RawInflater::Result::Data: return ReadResult::Data;
        case RawInflater::Result::Broken: return ReadResult::Broken;
        case RawInflater::Result::NeedMore: break;
        }
        // A piece of a block, or only flush markers: wait on for the rest, but a stream of
        // bytes that inflate to nothing must not stretch the wait.
        if (readOnce && deadline.RemainingMs() == 0)
            return ReadResult::Timeout;
        std::string compressed;
        const ReadResult result = m_inner->Read(compressed, deadline.RemainingMs());
        if (result != ReadResult::Data)
            return result;
        m_inflater.Append(compressed.data(), compressed.size());
    }
}

int CompressedTransport::Level() const
{
    if (m_written == 0)
        return kLineLevel;
    const auto elapsed = std::chrono::steady_clock::now() - m_firstWrite;
    if (elapsed < kRateAfter)
        return kLineLevel;
    const double seconds = std::chrono::duration<double>(elapsed).count();
    return m_written / seconds > kFastLinkBytesPerSecond ? kFastLevel : kLineLevel;
}

bool CompressedTransport::Write(const std::string& bytes, unsigned long timeoutMs)
{
    std::string compressed;
    if (!m_deflater.SetLevel(Level()) || !m_deflater.Compress(bytes, compressed))
        return false;
    if (m_written == 0)
        m_firstWrite = std::chrono::steady_clock::now();
    m_written += compressed.size();
    return m_inner->Write(compressed, timeoutMs);
}
