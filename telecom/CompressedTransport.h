#pragma once
#include "LinkTransport.h"
#include "RawDeflate.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

// A link of protocol version 3: one raw DEFLATE stream each way over the transport
// below. Every write is sync-flushed, so what was written can be read at once on the
// other end. Data that does not inflate breaks the link. It compresses hard while the
// link carries few bytes a second (a serial line, where every byte saved is time saved)
// and sends stored blocks where the link takes bytes faster than they can be compressed.
class CCompressedTransport final : public ILinkTransport {
public:
    // received: bytes of the inner stream that came before the switch was seen.
    CCompressedTransport(std::unique_ptr<ILinkTransport> inner, const std::string& received);

    ReadResult Read(std::string& received, unsigned long timeoutMs) override;
    bool Write(const std::string& bytes, unsigned long timeoutMs) override;

    // The compression level of the latest write.
    int Level() const { return m_level; }

private:
    using Clock = std::chrono::steady_clock;
    // Sets the level for the writes from now on by the rate of the stretch just ended.
    void ChooseLevel(Clock::time_point now);

    std::unique_ptr<ILinkTransport> m_inner;
    int m_level;
    // The stretch of writes being timed: since when, and the compressed bytes written.
    Clock::time_point m_stretchStart;
    std::uint64_t m_stretchBytes = 0;
    CRawDeflater m_deflater;
    CRawInflater m_inflater;
    std::string m_compressed;  // what goes through the inner transport, its block kept
};
