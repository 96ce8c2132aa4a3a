#pragma once
#include "LinkTransport.h"
#include "RawDeflate.h"

#include <memory>
#include <string>

// A link of protocol version 3: one raw DEFLATE stream each way over the transport
// below. Every write is sync-flushed, so what was written can be read at once on the
// other end. Data that does not inflate breaks the link.
class CompressedTransport final : public LinkTransport {
public:
    // received: bytes of the inner stream that came before the switch was seen.
    CompressedTransport(std::unique_ptr<LinkTransport> inner, const std::string& received);

    ReadResult Read(std::string& received, unsigned long timeoutMs) override;
    bool Write(const std::string& bytes, unsigned long timeoutMs) override;

private:
    std::unique_ptr<LinkTransport> m_inner;
    RawDeflater m_deflater;
    RawInflater m_inflater;
};
