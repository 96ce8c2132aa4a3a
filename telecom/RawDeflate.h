#pragma once
#include <cstddef>
#include <string>

#include <zlib.h>

// One direction of a compressed link: raw DEFLATE (no zlib or gzip header), window
// of 32 KB. Free of Windows headers, so that the fuzzer can build it natively.

// The sending side: every call ends with a sync flush, so the peer can inflate all
// that was handed in so far.
class CRawDeflater {
public:
    CRawDeflater();
    ~CRawDeflater();
    CRawDeflater(const CRawDeflater&) = delete;
    CRawDeflater& operator=(const CRawDeflater&) = delete;

    // Appends the compressed form of plain to out; false when zlib failed.
    bool Compress(const std::string& plain, std::string& out);
    // The level of the next calls (zlib's 0, stored blocks, to 9); false when zlib failed.
    bool SetLevel(int level);

private:
    z_stream m_stream{};
    bool m_ready = false;
    int m_level;
};

// The receiving side. Output is handed out in bounded pieces, so that a small input
// that inflates to a great deal never lands in memory at once.
class CRawInflater {
public:
    enum class Result { Data, NeedMore, Broken };

    CRawInflater();
    ~CRawInflater();
    CRawInflater(const CRawInflater&) = delete;
    CRawInflater& operator=(const CRawInflater&) = delete;

    void Append(const char* data, std::size_t size);
    // Appends at most maxBytes of inflated data (Data: at least one). NeedMore: all
    // input is used up. Broken: the input is no DEFLATE stream, or bytes follow its
    // final block; every later call says so too.
    Result Inflate(std::string& out, std::size_t maxBytes);

private:
    z_stream m_stream{};
    bool m_ready = false;
    bool m_ended = false;   // the final block came
    bool m_broken = false;  // the input is no DEFLATE stream
    std::string m_input;
    std::size_t m_used = 0;  // bytes of m_input already inflated
};
