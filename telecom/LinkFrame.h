#pragma once
#include <cstddef>
#include <string>

// One line of the link: "SEQ VERB[ PAYLOAD]", the payload escaped so that it holds
// no line break. Verbs and payloads are UTF-8.
struct LinkFrame {
    unsigned long seq = 0;
    std::string verb;
    std::string payload;  // as meant, not escaped
};

// A frame longer than this before its LF is a broken link.
constexpr std::size_t kMaxFrameBytes = 65536;

// Backslash, LF and CR become "\\", "\n" and "\r"; everything else stays as it is.
std::string EscapePayload(const std::string& payload);

// The reverse; false for a backslash that starts no known escape.
bool UnescapePayload(const std::string& escaped, std::string& payload);

// The frame as written on the link, without its LF.
std::string FormatFrame(const LinkFrame& frame);
// The same, appended to out.
void AppendFrame(const LinkFrame& frame, std::string& out);
// The length of FormatFrame(frame).
std::size_t FrameSize(const LinkFrame& frame);

// Reads a line without its LF (a CR before the LF already removed). False when the
// line is not a frame: no decimal SEQ, no upper-case verb, a bad escape; the frame
// is left as it was then.
bool ParseFrame(const std::string& line, LinkFrame& frame);

// The highest link protocol version either end speaks.
constexpr int kHighestProtocolVersion = 3;

// The link protocol version a PING or PONG payload offers: the decimal number it begins
// with, at most kHighestProtocolVersion; 1 when there is none or it is below 2.
int OfferedVersion(const std::string& payload);
