// Frames of the link: escaping, parsing and cutting the byte stream into lines.
#include "FrameLineReader.h"
#include "LinkFrame.h"
#include "Utf8.h"

#include <gtest/gtest.h>

namespace {

// Every UTF-16 value the link can carry: all code units outside the surrogate
// range (the zero character, line breaks, ';' and U+0004 among them) and
// surrogates in valid pairs.
std::vector<std::wstring> AllowedTextInChunks()
{
    // One empty chunk to start with, since back() on an empty vector is undefined.
    std::vector<std::wstring> chunks(1);
    // The counter is wider than 16 bits, so 0xFFFF is covered and the loop still ends; a 16-bit
    // one would wrap to 0 and run for ever.
    for (unsigned value = 0; value <= 0xFFFF; ++value) {
        if (value >= 0xD800 && value <= 0xDFFF)
            continue;
        // A code unit outside the surrogates takes at most 3 bytes in UTF-8, so a chunk stays
        // within 12,288 bytes plus a few escapes, well inside one frame.
        if (chunks.back().size() == 4096)
            chunks.emplace_back();
        chunks.back() += static_cast<wchar_t>(value);
    }
    std::wstring pairs;
    // Steps of 0x3F and 0x7F give 17 high and 9 low surrogates, 153 pairs. The last is DBF0 DFF8,
    // which is why the highest code point is added separately.
    for (unsigned high = 0xD800; high <= 0xDBFF; high += 0x3F)
        for (unsigned low = 0xDC00; low <= 0xDFFF; low += 0x7F)
            pairs += {static_cast<wchar_t>(high), static_cast<wchar_t>(low)};
    pairs += {wchar_t(0xDBFF), wchar_t(0xDFFF)};  // U+10FFFF
    // The pairs get a chunk of their own, so the cut at 4096 units cannot fall between two halves
    // of a pair.
    chunks.push_back(pairs);
    return chunks;
}

TEST(LinkFrame, EveryAllowedUtf16ValueRoundTripsThroughAFrame)
{
    unsigned long seq = 0;
    std::size_t characters = 0;
    for (const std::wstring& chunk : AllowedTextInChunks()) {
        const LinkFrame sent{++seq, "DATA", ToUtf8(chunk)};
        const std::string line = FormatFrame(sent);
        // The first chunk contains a line feed; left unescaped it would end the frame early in the
        // stream.
        ASSERT_EQ(line.find('\n'), std::string::npos);
        ASSERT_LE(line.size(), kMaxFrameBytes);

        CFrameLineReader reader;
        // The reader drops this CR as part of the line end, while a CR from the chunk travels
        // escaped and has to survive.
        const std::string stream = line + "\r\n";
        reader.Append(stream.data(), stream.size());
        std::string received;
        ASSERT_EQ(reader.Next(received), CFrameLineReader::Result::Line);
        LinkFrame parsed;
        ASSERT_TRUE(ParseFrame(received, parsed)) << "frame " << seq;
        EXPECT_EQ(parsed.seq, seq);
        EXPECT_EQ(parsed.verb, "DATA");
        ASSERT_EQ(FromUtf8(parsed.payload), chunk) << "frame " << seq;
        characters += chunk.size();
    }
    // 65,536 - 2,048 + 306 + 2 = 63,796 code units; a smaller sum would mean that the helper
    // skipped some values.
    EXPECT_EQ(characters, 0x10000u - 0x800u + 2 * (17 * 9) + 2);
}

TEST(LinkFrame, EscapesOnlyBackslashLineFeedAndCarriageReturn)
{
    const struct {
        std::string payload;
        std::string written;
    } cases[] = {
        {"a\\b", "7 DATA a\\\\b"},
        {"line\nnext", "7 DATA line\\nnext"},
        {"cr\r", "7 DATA cr\\r"},
        {"\\n", "7 DATA \\\\n"},
        {"a;b\x04 \t", "7 DATA a;b\x04 \t"},
        {std::string("zero\0here", 9), std::string("7 DATA zero\0here", 16)},
        {"", "7 DATA"},
        {" ", "7 DATA  "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFrame({7, "DATA", c.payload}), c.written);
        EXPECT_EQ(FrameSize({7, "DATA", c.payload}), c.written.size()) << ::testing::PrintToString(c.payload);
        LinkFrame parsed;
        ASSERT_TRUE(ParseFrame(c.written, parsed));
        EXPECT_EQ(parsed.payload, c.payload);
    }
    for (const unsigned long seq : {0ul, 9ul, 10ul, 4294967295ul}) {
        const LinkFrame frame{seq, "OK", "a\\b"};
        EXPECT_EQ(FormatFrame(frame), std::to_string(seq) + " OK a\\\\b");
        EXPECT_EQ(FrameSize(frame), FormatFrame(frame).size()) << seq;
    }
}

TEST(LinkFrame, ReadsTheWholeSeqRange)
{
    LinkFrame frame;
    ASSERT_TRUE(ParseFrame("4294967295 PONG", frame));
    EXPECT_EQ(frame.seq, 4294967295ul);
    // Leading zeros are decimal padding: read as octal, 0012 would give 10.
    ASSERT_TRUE(ParseFrame("0012 LINE x y", frame));
    EXPECT_EQ(frame.seq, 12ul);
    EXPECT_EQ(frame.verb, "LINE");
    EXPECT_EQ(frame.payload, "x y");
    // The frame still holds "x y" from the line before, so parsing must overwrite the payload even
    // when there is none.
    ASSERT_TRUE(ParseFrame("3 LINE ", frame));
    EXPECT_EQ(frame.payload, "");
}

TEST(LinkFrame, RejectsLinesThatAreNoFrame)
{
    for (const char* line : {"", "PING", "1", "1 ", " 1 PING", "x PING", "-1 PING", "+1 PING", "1 ping", "1 PiNG",
                             "1  PING", "1 PING2", "4294967296 PONG", "99999999999 PONG", "1 LINE a\\q",
                             "1 LINE ends\\", "1\tPING"}) {
        LinkFrame frame{5, "LINE", "kept"};
        EXPECT_FALSE(ParseFrame(line, frame)) << ::testing::PrintToString(line);
        EXPECT_EQ(frame.seq, 5ul);
        EXPECT_EQ(frame.verb, "LINE");
        EXPECT_EQ(frame.payload, "kept") << ::testing::PrintToString(line);
    }
}

TEST(LinkFrame, ANumberOfTwoOrMoreOffersThatVersionUpToTheHighest)
{
    // Leading digits count as a whole number, so "10" gives 3 and not 1, and text after them is
    // ignored. The size is judged by value, not length: 21 digits ending in 2 are still 2, and a
    // number too big for 64 bits still gives 3.
    const struct {
        const char* payload;
        int version;
    } cases[] = {{"", 1},    {"1", 1},    {"0", 1},    {"00", 1},  {"01", 1},     {"x2", 1}, {" 2", 1},
                 {"2", 2},   {"02", 2},   {"2abc", 2}, {"000000000000000000002", 2}, {"2 3", 2},
                 {"3", 3},   {"03", 3},   {"3 x", 3},  {"4", 3},   {"9", 3},      {"10", 3},
                 {"000000000000000000003", 3}, {"99999999999999999999", 3}};
    for (const auto& c : cases)
        EXPECT_EQ(OfferedVersion(c.payload), c.version) << '"' << c.payload << '"';
}

TEST(CFrameLineReader, CutsLinesDropsCarriageReturnsAndSkipsEmptyLines)
{
    CFrameLineReader reader;
    const std::string stream = "1 PING\r\n\n\r\n2 CMD a\rb\n3 PA";
    reader.Append(stream.data(), stream.size());
    std::string line;
    ASSERT_EQ(reader.Next(line), CFrameLineReader::Result::Line);
    EXPECT_EQ(line, "1 PING");
    ASSERT_EQ(reader.Next(line), CFrameLineReader::Result::Line);
    EXPECT_EQ(line, "2 CMD a\rb");
    EXPECT_EQ(reader.Next(line), CFrameLineReader::Result::NeedMore);
    // The unfinished "3 PA" stays in the reader after NeedMore and is joined with what is appended
    // next.
    reader.Append("RT\n", 3);
    ASSERT_EQ(reader.Next(line), CFrameLineReader::Result::Line);
    EXPECT_EQ(line, "3 PART");
}

TEST(CFrameLineReader, AFrameOfMoreThan65536BytesBreaksTheLink)
{
    // "1 DATA " takes 7 bytes, so the line is exactly as long as the limit allows.
    const std::string longest = "1 DATA " + std::string(kMaxFrameBytes - 7, 'x');
    {
        CFrameLineReader reader;
        // With its CR the line is one byte over the limit, but the CR is dropped and does not
        // count.
        const std::string stream = longest + "\r\n";
        reader.Append(stream.data(), stream.size());
        std::string line;
        ASSERT_EQ(reader.Next(line), CFrameLineReader::Result::Line);
        EXPECT_EQ(line.size(), kMaxFrameBytes);
    }
    {
        CFrameLineReader reader;
        const std::string stream = longest + "y\n";
        reader.Append(stream.data(), stream.size());
        std::string line;
        EXPECT_EQ(reader.Next(line), CFrameLineReader::Result::TooLong);
    }
    {
        // Without any LF in sight the reader does not wait for more.
        CFrameLineReader reader;
        // Two bytes over, so not even dropping a CR at the end could bring the line back within
        // the limit.
        const std::string stream = longest + "yz";
        reader.Append(stream.data(), stream.size());
        std::string line;
        EXPECT_EQ(reader.Next(line), CFrameLineReader::Result::TooLong);
    }
}

}  // namespace
