// Bytes as they might arrive on the link, cut into lines and read as frames: nothing
// may crash, and a frame read back from its own text must be the same frame.
#include "telecom/FrameLineReader.h"
#include "telecom/LinkFrame.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckFrame(const std::string& line)
{
    Require(line.size() <= kMaxFrameBytes);
    Require(line.find('\n') == std::string::npos);
    LinkFrame frame;
    if (!ParseFrame(line, frame))
        return;
    LinkFrame again;
    Require(ParseFrame(FormatFrame(frame), again));
    Require(again.seq == frame.seq && again.verb == frame.verb && again.payload == frame.payload);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // Any payload survives escaping, and its escaped form holds no line break.
    const std::string escaped = EscapePayload(bytes);
    Require(escaped.find('\n') == std::string::npos && escaped.find('\r') == std::string::npos);
    std::string payload;
    Require(UnescapePayload(escaped, payload) && payload == bytes);

    // The stream arrives in pieces whose sizes the first byte picks.
    CFrameLineReader reader;
    const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 64;
    for (std::size_t at = 0; at < size; at += piece) {
        reader.Append(bytes.data() + at, std::min(piece, size - at));
        std::string line;
        for (CFrameLineReader::Result result; (result = reader.Next(line)) != CFrameLineReader::Result::NeedMore;) {
            if (result == CFrameLineReader::Result::TooLong)
                return 0;
            CheckFrame(line);
        }
    }
    return 0;
}
