/*
 * Turns frames into lines of text and back. AppendFrame does the writing and FormatFrame wraps it,
 * while FrameSize works out the same length without building the text, so a change to the format
 * must reach both. ParseFrame is the reverse and fills the frame only after every check has
 * passed. The functions share no state, and the LF that ends a line is left to the caller.
 */
#include "LinkFrame.h"

#include <algorithm>

#include <cerrno>
#include <cstdlib>

namespace {

// What a payload byte is written as: itself, or a backslash and a letter.
char EscapeLetter(char c)
{
    // 0 means no escape is needed, which lets FrameSize use this function as its counting test.
    switch (c) {
    case '\\': return '\\';
    case '\n': return 'n';
    case '\r': return 'r';
    default: return 0;
    }
}

void AppendEscaped(const std::string& payload, std::string& out)
{
    for (char c : payload) {
        if (const char letter = EscapeLetter(c)) {
            out += '\\';
            out += letter;
        } else {
            out += c;
        }
    }
}

// Checks the escapes first, so that a bad one leaves the payload as it was.
bool Unescape(const char* escaped, std::size_t size, std::string& payload)
{
    // The letter after a backslash is skipped along with it, so the second of two backslashes does
    // not start another escape. A backslash at the very end is refused.
    for (std::size_t i = 0; i < size; ++i) {
        if (escaped[i] != '\\')
            continue;
        if (++i == size)
            return false;
        if (escaped[i] != '\\' && escaped[i] != 'n' && escaped[i] != 'r')
            return false;
    }
    // payload must not be the string that escaped points into, since it is emptied before the
    // second pass reads. Unescaping never lengthens text, so size is room enough.
    payload.clear();
    payload.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        if (escaped[i] != '\\') {
            payload += escaped[i];
            continue;
        }
        ++i;
        payload += escaped[i] == 'n' ? '\n' : escaped[i] == 'r' ? '\r' : '\\';
    }
    return true;
}

std::size_t DecimalDigits(unsigned long value)
{
    // Starts at 1 because zero is written as one digit too.
    std::size_t digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace

std::string EscapePayload(const std::string& payload)
{
    std::string escaped;
    escaped.reserve(payload.size());
    AppendEscaped(payload, escaped);
    return escaped;
}

bool UnescapePayload(const std::string& escaped, std::string& payload)
{
    return Unescape(escaped.data(), escaped.size(), payload);
}

std::string FormatFrame(const LinkFrame& frame)
{
    std::string line;
    AppendFrame(frame, line);
    return line;
}

// Every frame sent and received passes through here and ParseFrame: the text goes
// straight to its place, through no string of its own (a heap block costs more than
// the copy, in a 32-bit process most of all).
void AppendFrame(const LinkFrame& frame, std::string& out)
{
    char seq[16];
    char* end = seq + sizeof(seq);
    char* digit = end;
    unsigned long value = frame.seq;
    // Digits come out lowest first, so they are stored backwards from the end of the buffer: 305
    // gives 5, 0, 3. The test stands last so that 0 still yields a digit.
    do {
        *--digit = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    out.append(digit, end);
    out += ' ';
    out += frame.verb;
    if (!frame.payload.empty()) {
        out += ' ';
        AppendEscaped(frame.payload, out);
    }
}

std::size_t FrameSize(const LinkFrame& frame)
{
    // For seq 12, verb AB and a payload of one letter and an LF this is 2 + 1 + 2, then 1 + 2 + 1
    // for the escape: 9.
    std::size_t size = DecimalDigits(frame.seq) + 1 + frame.verb.size();
    if (!frame.payload.empty())
        size += 1 + frame.payload.size() + std::count_if(frame.payload.begin(), frame.payload.end(), EscapeLetter);
    return size;
}

bool ParseFrame(const std::string& line, LinkFrame& frame)
{
    const std::size_t seqEnd = line.find(' ');
    if (seqEnd == 0 || seqEnd == std::string::npos || seqEnd > 10)
        return false;
    // strtoull would also take leading blanks or a sign, so only digits may reach it.
    for (std::size_t i = 0; i < seqEnd; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return false;
    }
    errno = 0;
    const unsigned long long seq = std::strtoull(line.c_str(), nullptr, 10);
    // Ten digits can still be too many: 4294967295 passes, 4294967296 does not.
    if (errno != 0 || seq > 0xFFFFFFFFull)
        return false;

    const std::size_t verbStart = seqEnd + 1;
    std::size_t verbEnd = line.find(' ', verbStart);
    if (verbEnd == std::string::npos)
        verbEnd = line.size();
    if (verbEnd == verbStart)
        return false;
    for (std::size_t i = verbStart; i < verbEnd; ++i) {
        if (line[i] < 'A' || line[i] > 'Z')
            return false;
    }

    // Without a payload verbEnd + 1 would lie past the end of the line; the minimum makes the
    // payload empty instead.
    const std::size_t payloadStart = std::min(verbEnd + 1, line.size());
    // The last check that can fail, and it writes the payload only on success, so seq and verb are
    // set after it.
    if (!Unescape(line.data() + payloadStart, line.size() - payloadStart, frame.payload))
        return false;
    frame.seq = static_cast<unsigned long>(seq);
    frame.verb.assign(line, verbStart, verbEnd - verbStart);
    return true;
}

int OfferedVersion(const std::string& payload)
{
    // The digits after any leading zeros.
    const std::size_t first = std::min(payload.find_first_not_of('0'), payload.size());
    std::size_t end = first;
    while (end < payload.size() && payload[end] >= '0' && payload[end] <= '9')
        ++end;
    // Two digits or more mean at least 10, above the highest version, so a number of any length is
    // settled without converting it.
    if (end - first > 1)
        return kHighestProtocolVersion;
    // "002" gives 2 and "7" is cut to 3; "0" or no digit gives 1.
    const int version = end == first ? 1 : payload[first] - '0';
    return version < 2 ? 1 : std::min(version, kHighestProtocolVersion);
}
