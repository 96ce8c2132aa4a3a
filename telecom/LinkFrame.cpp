/*
 * Turns frames into lines of text and back. Formatting escapes the payload so that no CR or LF in
 * it can end the line early. Parsing undoes this and fills the caller's frame only once the whole
 * line has passed its checks, so a rejected line leaves that frame as it was.
 */
#include "LinkFrame.h"

#include <algorithm>

#include <cerrno>
#include <cstdlib>

std::string EscapePayload(const std::string& payload)
{
    std::string escaped;
    escaped.reserve(payload.size());
    for (char c : payload) {
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

bool UnescapePayload(const std::string& escaped, std::string& payload)
{
    payload.clear();
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '\\') {
            payload += escaped[i];
            continue;
        }
        // Steps past the backslash; at the end of the text there is nothing left for it to escape.
        if (++i == escaped.size())
            return false;
        switch (escaped[i]) {
        case '\\': payload += '\\'; break;
        case 'n': payload += '\n'; break;
        case 'r': payload += '\r'; break;
        default: return false;
        }
    }
    return true;
}

std::string FormatFrame(const LinkFrame& frame)
{
    std::string line = std::to_string(frame.seq) + ' ' + frame.verb;
    if (!frame.payload.empty())
        line += ' ' + EscapePayload(frame.payload);
    return line;
}

bool ParseFrame(const std::string& line, LinkFrame& frame)
{
    const std::size_t seqEnd = line.find(' ');
    // Ten digits are enough for 4294967295 and keep strtoull far from its own overflow; larger
    // values of ten digits fail below.
    if (seqEnd == 0 || seqEnd == std::string::npos || seqEnd > 10)
        return false;
    for (std::size_t i = 0; i < seqEnd; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return false;
    }
    errno = 0;
    const unsigned long long seq = std::strtoull(line.c_str(), nullptr, 10);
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

    std::string payload;
    // A line that ends in the space after the verb is accepted and gives an empty payload.
    if (verbEnd < line.size() && !UnescapePayload(line.substr(verbEnd + 1), payload))
        return false;
    frame.seq = static_cast<unsigned long>(seq);
    frame.verb = line.substr(verbStart, verbEnd - verbStart);
    frame.payload = std::move(payload);
    return true;
}

int OfferedVersion(const std::string& payload)
{
    // The digits after any leading zeros.
    const std::size_t first = std::min(payload.find_first_not_of('0'), payload.size());
    std::size_t end = first;
    while (end < payload.size() && payload[end] >= '0' && payload[end] <= '9')
        ++end;
    // Two or more digits mean at least 10, above the highest version, so a long number is never
    // converted: "0012" gives 3, "02" gives 2.
    if (end - first > 1)
        return kHighestProtocolVersion;
    // No digit left, as in "" or "000", counts as 1.
    const int version = end == first ? 1 : payload[first] - '0';
    return version < 2 ? 1 : std::min(version, kHighestProtocolVersion);
}
