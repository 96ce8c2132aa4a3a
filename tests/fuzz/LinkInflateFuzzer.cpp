// Bytes as they might arrive on a compressed link (version 3), inflated in pieces and
// cut into frames: nothing may crash, no piece may exceed its bound, and a stream that
// breaks stays broken. The same bytes deflated and inflated again must come back whole.
#include "telecom/FrameLineReader.h"
#include "telecom/LinkFrame.h"
#include "telecom/RawDeflate.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::size_t kPieceMax = 64 * 1024;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// What a receiver does with the stream: inflate in bounded pieces and read lines until
// the stream breaks or a line is too long.
void ReadCompressed(const std::string& bytes, std::size_t cut)
{
    CRawInflater inflater;
    CFrameLineReader reader;
    bool broken = false;
    for (std::size_t at = 0; at < bytes.size() && !broken; at += cut) {
        inflater.Append(bytes.data() + at, std::min(cut, bytes.size() - at));
        for (;;) {
            std::string plain;
            const CRawInflater::Result result = inflater.Inflate(plain, kPieceMax);
            Require(plain.size() <= kPieceMax);
            Require((result == CRawInflater::Result::Data) == !plain.empty());
            if (result == CRawInflater::Result::NeedMore)
                break;
            if (result == CRawInflater::Result::Broken) {
                broken = true;
                break;
            }
            reader.Append(plain.data(), plain.size());
            std::string line;
            for (CFrameLineReader::Result next; (next = reader.Next(line)) == CFrameLineReader::Result::Line;) {
                Require(line.size() <= kMaxFrameBytes);
                LinkFrame frame;
                ParseFrame(line, frame);
            }
        }
    }
    if (broken) {
        std::string plain;
        Require(inflater.Inflate(plain, kPieceMax) == CRawInflater::Result::Broken && plain.empty());
    }
}

// Compressed in two writes, each sync-flushed, then inflated: the very same bytes.
void RoundTrip(const std::string& bytes, std::size_t cut)
{
    CRawDeflater deflater;
    std::string compressed;
    const std::size_t half = bytes.size() / 2;
    Require(deflater.Compress(bytes.substr(0, half), compressed));
    const std::size_t firstWrite = compressed.size();
    Require(deflater.Compress(bytes.substr(half), compressed));

    CRawInflater inflater;
    std::string plain;
    inflater.Append(compressed.data(), firstWrite);
    while (inflater.Inflate(plain, cut) == CRawInflater::Result::Data) {
    }
    // A sync flush lets the receiver read all of the first write before the second comes.
    Require(plain == bytes.substr(0, half));
    inflater.Append(compressed.data() + firstWrite, compressed.size() - firstWrite);
    while (inflater.Inflate(plain, cut) == CRawInflater::Result::Data) {
    }
    Require(plain == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = size == 0 ? 1 : 1 + data[0] % 512;
    ReadCompressed(bytes, cut);
    RoundTrip(bytes, cut);
    return 0;
}
