#include "CompressedTransport.h"

#include "Deadline.h"

namespace {

// Inflated bytes handed up per read: a frame and a little more, so a line that grows
// past the frame limit is seen before much more of it is inflated.
constexpr std::size_t kInflatedBytesMax = 64 * 1024;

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

bool CompressedTransport::Write(const std::string& bytes, unsigned long timeoutMs)
{
    std::string compressed;
    return m_deflater.Compress(bytes, compressed) && m_inner->Write(compressed, timeoutMs);
}
