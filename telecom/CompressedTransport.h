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
// and fast where the link takes more than compression gains.
class CompressedTransport final : public LinkTransport {
public:
    // received: bytes of the inner stream that came before the switch was seen.
    CompressedTransport(std::unique_ptr<LinkTransport> inner, const std::string& received);

    ReadResult Read(std::string& received, unsigned long timeoutMs) override;
    bool Write(const std::string& bytes, unsigned long timeoutMs) override;

private:
    // The level for the next write, from the bytes written so far and their time.
    int Level() const;

    std::unique_ptr<LinkTransport> m_inner;
    std::chrono::steady_clock::time_point m_firstWrite;
    std::uint64_t m_written = 0;  // compressed bytes
    RawDeflater m_deflater;
    RawInflater m_inflater;
};
