#include "RawDeflate.h"

#include <algorithm>

namespace {

// Negative: raw DEFLATE with a window of 2^15 bytes.
constexpr int kWindowBits = -15;
constexpr int kMemoryLevel = 8;
// The level a stream starts at: text frames shrink most at zlib's default, 6; higher
// levels cost time for little.
constexpr int kLevel = 6;
// The inflater's first room for output in one step.
constexpr std::size_t kFirstRoom = 16 * 1024;

}  // namespace

CRawDeflater::CRawDeflater() : m_level(kLevel)
{
    m_ready = ::deflateInit2(&m_stream, kLevel, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) == Z_OK;
}

CRawDeflater::~CRawDeflater()
{
    if (m_ready)
        ::deflateEnd(&m_stream);
}

bool CRawDeflater::Compress(const std::string& plain, std::string& out)
{
    if (!m_ready)
        return false;
    m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    m_stream.avail_in = static_cast<uInt>(plain.size());
    // The sync flush's empty stored block is written once all input is in.
    const std::size_t start = out.size();
    std::size_t room = ::deflateBound(&m_stream, static_cast<uLong>(plain.size())) + 16;
    for (;;) {
        const std::size_t used = out.size();
        out.resize(used + room);
        m_stream.next_out = reinterpret_cast<Bytef*>(&out[used]);
        m_stream.avail_out = static_cast<uInt>(room);
        const int result = ::deflate(&m_stream, Z_SYNC_FLUSH);
        out.resize(used + room - m_stream.avail_out);
        if (result != Z_OK && result != Z_BUF_ERROR) {
            out.resize(start);
            return false;
        }
        // Done when deflate left room over: all input taken and the flush written.
        if (m_stream.avail_out != 0 && m_stream.avail_in == 0)
            return true;
        room = 64 * 1024;
    }
}

bool CRawDeflater::SetLevel(int level)
{
    if (!m_ready)
        return false;
    if (level == m_level)
        return true;
    // Every Compress ends in a sync flush, so nothing is pending: the change writes nothing.
    Bytef unused[16];
    m_stream.next_in = nullptr;
    m_stream.avail_in = 0;
    m_stream.next_out = unused;
    m_stream.avail_out = sizeof(unused);
    if (::deflateParams(&m_stream, level, Z_DEFAULT_STRATEGY) != Z_OK || m_stream.avail_out != sizeof(unused))
        return false;
    m_level = level;
    return true;
}

CRawInflater::CRawInflater()
{
    m_ready = ::inflateInit2(&m_stream, kWindowBits) == Z_OK;
}

CRawInflater::~CRawInflater()
{
    if (m_ready)
        ::inflateEnd(&m_stream);
}

void CRawInflater::Append(const char* data, std::size_t size)
{
    m_input.erase(0, m_used);
    m_used = 0;
    m_input.append(data, size);
}

CRawInflater::Result CRawInflater::Inflate(std::string& out, std::size_t maxBytes)
{
    if (!m_ready || m_broken)
        return Result::Broken;
    const std::size_t start = out.size();
    std::size_t written = 0;
    while (written < maxBytes && m_used < m_input.size()) {
        if (m_ended) {
            // Nothing may follow the final block of the one stream of a link.
            m_broken = true;
            out.resize(start + written);
            return written > 0 ? Result::Data : Result::Broken;
        }
        // Room for what the input likely gives, grown when it gives more: a small read
        // must not clear the whole bound each time.
        const std::size_t room = std::min(maxBytes - written, std::max(kFirstRoom, 4 * (m_input.size() - m_used)));
        out.resize(start + written + room);
        m_stream.next_in = reinterpret_cast<Bytef*>(&m_input[m_used]);
        m_stream.avail_in = static_cast<uInt>(m_input.size() - m_used);
        m_stream.next_out = reinterpret_cast<Bytef*>(&out[start + written]);
        m_stream.avail_out = static_cast<uInt>(room);
        const int result = ::inflate(&m_stream, Z_NO_FLUSH);
        m_used = m_input.size() - m_stream.avail_in;
        written += room - m_stream.avail_out;
        out.resize(start + written);
        if (result == Z_STREAM_END) {
            m_ended = true;
            continue;
        }
        if (result == Z_BUF_ERROR)
            break;  // no progress possible: more input is needed
        if (result != Z_OK) {
            m_broken = true;
            out.resize(start + written);
            return written > 0 ? Result::Data : Result::Broken;
        }
    }
    out.resize(start + written);
    return written > 0 ? Result::Data : Result::NeedMore;
}
