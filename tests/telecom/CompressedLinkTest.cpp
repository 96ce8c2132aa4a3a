// Link protocol version 3 below COM: the switch after PONG 3, the sync flush of every
// write, garbage inside the compressed stream and the level chosen by the link's speed,
// against scripted peers and lines in memory.
#include "CompressedTransport.h"
#include "FrameChannel.h"
#include "RawDeflate.h"
#include "TelecomLink.h"

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const std::string kSyncFlush("\x00\x00\xff\xff", 4);
// A whole empty stored block at a byte boundary (its header byte, then the marker): what a
// sync flush adds to a stream, inflating to nothing.
const std::string kEmptyStoredBlock("\x00\x00\x00\xff\xff", 5);

std::string Deflated(const std::string& plain)
{
    CRawDeflater deflater;
    std::string compressed;
    EXPECT_TRUE(deflater.Compress(plain, compressed));
    return compressed;
}

// The bytes handed out by Read in turn; after them Read times out at once (or reports a
// broken link), every write is kept.
class ScriptedTransport final : public ILinkTransport {
public:
    ScriptedTransport(std::deque<std::string> reads, ReadResult atEnd) : m_reads(std::move(reads)), m_atEnd(atEnd) {}

    ReadResult Read(std::string& received, unsigned long) override
    {
        if (m_reads.empty())
            return m_atEnd;
        received += m_reads.front();
        m_reads.pop_front();
        return ReadResult::Data;
    }
    bool Write(const std::string&, unsigned long) override { return true; }

private:
    std::deque<std::string> m_reads;
    const ReadResult m_atEnd;
};

// Bytes that arrive for ever.
class EndlessTransport final : public ILinkTransport {
public:
    explicit EndlessTransport(std::string bytes) : m_bytes(std::move(bytes)) {}
    ReadResult Read(std::string& received, unsigned long) override
    {
        received += m_bytes;
        return ReadResult::Data;
    }
    bool Write(const std::string&, unsigned long) override { return true; }

private:
    const std::string m_bytes;
};

// What the PC wrote; outlives the link, which destroys its transport when it closes.
struct Wire {
    std::vector<std::string> writes;    // as the PC wrote them
    std::vector<std::string> requests;  // the lines in them, inflated where compressed
};

// A terminal in memory: answers each request line through the responder, uncompressed
// up to and including its PONG 3, compressed after it.
class TerminalTransport final : public ILinkTransport {
public:
    using Responder = std::function<std::string(const std::string& request)>;
    TerminalTransport(Responder responder, Wire& wire) : m_responder(std::move(responder)), m_wire(wire) {}

    ReadResult Read(std::string& received, unsigned long) override
    {
        if (m_answers.empty())
            return ReadResult::Timeout;
        received += m_answers;
        m_answers.clear();
        return ReadResult::Data;
    }

    bool Write(const std::string& bytes, unsigned long) override
    {
        m_wire.writes.push_back(bytes);
        std::string plain = bytes;
        if (m_compressed) {
            plain.clear();
            m_inflater.Append(bytes.data(), bytes.size());
            while (m_inflater.Inflate(plain, 1 << 20) == CRawInflater::Result::Data) {
            }
        }
        for (std::size_t start = 0, end; (end = plain.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = plain.substr(start, end - start);
            m_wire.requests.push_back(line);
            const std::string answer = m_responder(line);
            if (answer.empty())
                continue;
            if (m_compressed)
                EXPECT_TRUE(m_deflater.Compress(answer + "\n", m_answers));
            else
                m_answers += answer + "\n";
            if (answer.find(" PONG 3") != std::string::npos)
                m_compressed = true;
        }
        return true;
    }

private:
    Responder m_responder;
    Wire& m_wire;
    bool m_compressed = false;
    CRawDeflater m_deflater;
    CRawInflater m_inflater;
    std::string m_answers;
};

std::string SeqOf(const std::string& line)
{
    return line.substr(0, line.find(' '));
}

// A terminal of the given version: PONG with the highest version not above the offer,
// OK to everything else but RECV, which gets the list a, b and its U+0004 line.
TerminalTransport::Responder Terminal(int version)
{
    auto list = std::make_shared<std::deque<std::string>>(std::deque<std::string>{"MORE 2 a", "MORE 1 b", "LINE \x04"});
    auto agreed = std::make_shared<int>(1);
    return [version, list, agreed](const std::string& line) -> std::string {
        const std::string request = line.substr(line.find(' ') + 1);
        if (request == "BYE")
            return std::string();
        if (request.rfind("PING", 0) == 0) {
            *agreed = std::min(OfferedVersion(request.size() > 5 ? request.substr(5) : ""), version);
            return SeqOf(line) + " PONG" + (*agreed >= 2 ? " " + std::to_string(*agreed) : "");
        }
        if (request != "RECV")
            return SeqOf(line) + " OK";
        if (list->empty())
            return SeqOf(line) + " NO nothing queued";
        std::string answer = list->front();
        list->pop_front();
        if (*agreed < 2 && answer.rfind("MORE", 0) == 0)
            answer = "LINE " + answer.substr(7);
        return SeqOf(line) + " " + answer;
    };
}

TEST(CompressedLink, EveryMixOfOfferAndTerminalAgreesOnTheLowerVersion)
{
    const struct {
        int offer;
        int terminal;
        const char* ping;
        int agreed;
    } cases[] = {
        {3, 3, "1 PING 3", 3}, {3, 2, "1 PING 3", 2}, {3, 1, "1 PING 3", 1},
        {2, 3, "1 PING 2", 2}, {1, 3, "1 PING", 1},
    };
    const std::vector<std::string> exchange = {"1 PING", "2 CMD 021", "3 DATA x", "4 DATA y", "5 END",
                                               "6 RECV", "7 RECV",    "8 RECV",   "9 BYE"};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "offer " << c.offer << ", terminal " << c.terminal);
        Wire terminal;
        CTelecomLink link(std::make_unique<TerminalTransport>(Terminal(c.terminal), terminal), c.offer);
        ASSERT_TRUE(link.WaitReady(1000));
        EXPECT_EQ(link.Version(), c.agreed);
        EXPECT_TRUE(link.Command("021"));
        EXPECT_TRUE(link.Data("x"));
        EXPECT_TRUE(link.Data("y"));
        EXPECT_TRUE(link.EndData());
        std::vector<std::string> replies(3);
        for (std::string& reply : replies)
            EXPECT_TRUE(link.Receive(reply));
        EXPECT_THAT(replies, ElementsAre("a", "b", "\x04"));
        link.Close();

        std::vector<std::string> expected = exchange;
        expected[0] = c.ping;
        EXPECT_THAT(terminal.requests, ElementsAreArray(expected));
        ASSERT_FALSE(terminal.writes.empty());
        EXPECT_EQ(terminal.writes[0], std::string(c.ping) + "\n") << "the offer goes uncompressed";
        for (std::size_t i = 1; i < terminal.writes.size(); ++i) {
            const std::string& write = terminal.writes[i];
            if (c.agreed == 3) {
                // Each write ends in a sync flush, and none shows the frames in plain text.
                ASSERT_GE(write.size(), kSyncFlush.size());
                EXPECT_EQ(write.substr(write.size() - kSyncFlush.size()), kSyncFlush) << i;
                EXPECT_EQ(write.find(' '), std::string::npos) << i;
            } else {
                EXPECT_EQ(write.back(), '\n') << "plain frames on version " << c.agreed;
            }
        }
    }
}

TEST(CompressedLink, FramesThatCameWithPongThreeAreInflatedAfterTheSwitch)
{
    CFrameChannel channel(std::make_unique<ScriptedTransport>(
        std::deque<std::string>{"1 PONG 3\n" + Deflated("2 OK\n3 LINE Молоко\n").substr(0, 5),
                                Deflated("2 OK\n3 LINE Молоко\n").substr(5)},
        ILinkTransport::ReadResult::Timeout));
    LinkFrame frame;
    ASSERT_EQ(channel.Receive(frame, 1000), CFrameChannel::Received::Frame);
    EXPECT_EQ(frame.verb, "PONG");
    ASSERT_TRUE(channel.StartCompression(1000));
    ASSERT_EQ(channel.Receive(frame, 1000), CFrameChannel::Received::Frame);
    EXPECT_EQ(frame.verb, "OK");
    ASSERT_EQ(channel.Receive(frame, 1000), CFrameChannel::Received::Frame);
    EXPECT_EQ(frame.payload, "Молоко");
    EXPECT_EQ(channel.Receive(frame, 50), CFrameChannel::Received::Timeout);
}

// One bit that makes the first block's type the reserved one: data that cannot inflate.
std::string WithReservedBlockType(std::string compressed)
{
    compressed[0] = static_cast<char>(compressed[0] | 0x06);
    return compressed;
}

std::string WithFinalBlock(const std::string& plain)
{
    std::string out(plain.size() + 64, '\0');
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(out.size() - stream.avail_out);
    deflateEnd(&stream);
    return out;
}

TEST(CompressedLink, GarbageInsideTheStreamIsABrokenLink)
{
    const std::string good = Deflated("2 OK\n");
    const std::string longLine = Deflated("3 LINE " + std::string(70000, 'x') + "\n");
    const std::string endless = Deflated(std::string(100000, 'y'));
    const struct {
        const char* name;
        std::deque<std::string> reads;  // after the switch
        ILinkTransport::ReadResult atEnd;
        CFrameChannel::Received last;
    } cases[] = {
        {"a flipped bit", {good, WithReservedBlockType(Deflated("3 OK\n"))}, ILinkTransport::ReadResult::Timeout,
         CFrameChannel::Received::Broken},
        {"no DEFLATE at all", {good, "\xff\xff\xff\xff"}, ILinkTransport::ReadResult::Timeout,
         CFrameChannel::Received::Broken},
        {"a stream cut, then the link closed", {good, Deflated("3 LINE abcdefghijklmnopqrstuvwxyz\n").substr(0, 8)},
         ILinkTransport::ReadResult::Broken, CFrameChannel::Received::Broken},
        {"a stream cut, then silence", {good, Deflated("3 LINE abcdefghijklmnopqrstuvwxyz\n").substr(0, 8)},
         ILinkTransport::ReadResult::Timeout, CFrameChannel::Received::Timeout},
        {"a frame that inflates past the limit", {good, longLine}, ILinkTransport::ReadResult::Timeout,
         CFrameChannel::Received::Broken},
        {"a line that never ends", {good, endless}, ILinkTransport::ReadResult::Timeout,
         CFrameChannel::Received::Broken},
        {"bytes after the final block", {WithFinalBlock("2 OK\n") + good}, ILinkTransport::ReadResult::Timeout,
         CFrameChannel::Received::Broken},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFrameChannel channel(std::make_unique<ScriptedTransport>(c.reads, c.atEnd));
        ASSERT_TRUE(channel.StartCompression(1000));
        LinkFrame frame;
        ASSERT_EQ(channel.Receive(frame, 1000), CFrameChannel::Received::Frame);
        EXPECT_EQ(frame.seq, 2u);
        EXPECT_EQ(channel.Receive(frame, 100), c.last);
        EXPECT_EQ(channel.IsOpen(), c.last != CFrameChannel::Received::Broken);
    }
}

TEST(CompressedLink, BytesThatInflateToNothingDoNotStretchTheWait)
{
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"sync flushes", kEmptyStoredBlock}, {"empty lines", Deflated("\n\n\n\n")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFrameChannel channel(std::make_unique<EndlessTransport>(c.bytes));
        ASSERT_TRUE(channel.StartCompression(1000));
        LinkFrame frame;
        const ULONGLONG start = ::GetTickCount64();
        EXPECT_EQ(channel.Receive(frame, 200), CFrameChannel::Received::Timeout);
        EXPECT_LT(::GetTickCount64() - start, 1500u);
    }
}

// Frames of a wares upload, numbered from first on, with scrambled barcodes: they shrink
// about as much as a real directory's.
std::string WaresFrames(int first, int count)
{
    std::string frames;
    for (int seq = first; seq < first + count; ++seq) {
        const unsigned long long scrambled = (seq * 6364136223846793005ULL + 1442695040888963407ULL) >> 20;
        frames += std::to_string(seq) + " DATA " + std::to_string(seq * 7919 % 10007) + ";Молоко ультрапастеризованное " +
                  std::to_string(seq % 13) + ";46" + std::to_string(1000000000 + scrambled % 9000000000ULL) + ";;" +
                  std::to_string(scrambled % 997) + ".50\n";
    }
    return frames;
}

// The sender picks its level from the link's speed between writes: the stream stays one
// stream, every write still readable at once on the other end.
TEST(CompressedLink, ALevelChangedBetweenWritesKeepsOneStream)
{
    const std::string frames = WaresFrames(1, 400);
    const int levels[] = {6, 1, 0, 0, 6, 9, 0, 1, 6};
    CRawDeflater deflater;
    CRawInflater inflater;
    std::size_t offset = 0;
    for (std::size_t i = 0; i < std::size(levels); ++i) {
        SCOPED_TRACE(i);
        const std::string plain = frames.substr(offset, frames.size() / std::size(levels));
        offset += plain.size();
        ASSERT_TRUE(deflater.SetLevel(levels[i]));
        std::string compressed;
        ASSERT_TRUE(deflater.Compress(plain, compressed));
        EXPECT_EQ(compressed.substr(compressed.size() - kSyncFlush.size()), kSyncFlush);
        inflater.Append(compressed.data(), compressed.size());
        std::string inflated;
        while (inflater.Inflate(inflated, 1 << 20) == CRawInflater::Result::Data) {
        }
        EXPECT_EQ(inflated, plain);
    }

    // The level does change what is sent; level 0 sends the frames as they are.
    CRawDeflater fast;
    ASSERT_TRUE(fast.SetLevel(1));
    std::string fastBytes;
    ASSERT_TRUE(fast.Compress(frames, fastBytes));
    EXPECT_GT(fastBytes.size(), Deflated(frames).size());
    CRawDeflater stored;
    ASSERT_TRUE(stored.SetLevel(0));
    std::string storedBytes;
    ASSERT_TRUE(stored.Compress(frames, storedBytes));
    EXPECT_NE(storedBytes.find(frames.substr(0, 200)), std::string::npos);
}

// A line under the compressed stream: the bytes of each write leave at its rate (none:
// at once), the writer waiting while more than `buffered` bytes are still to go (a
// port's buffers, or the window of frames a sender may have out). What arrives is
// inflated at once and kept beside the size it had on the line.
class LineTransport final : public ILinkTransport {
public:
    struct Written {
        std::size_t lineBytes;
        std::string plain;
    };

    LineTransport(double bytesPerSecond, std::size_t buffered, std::vector<Written>& written)
        : m_bytesPerSecond(bytesPerSecond), m_buffered(buffered), m_written(written)
    {
    }

    ReadResult Read(std::string&, unsigned long) override { return ReadResult::Timeout; }

    bool Write(const std::string& bytes, unsigned long) override
    {
        Written written{bytes.size(), std::string()};
        m_inflater.Append(bytes.data(), bytes.size());
        while (m_inflater.Inflate(written.plain, 64 * 1024) == CRawInflater::Result::Data) {
        }
        m_written.push_back(std::move(written));
        if (m_bytesPerSecond == 0)
            return true;
        const auto now = Clock::now();
        m_freeAt = std::max(m_freeAt, now) + Took(bytes.size());
        std::this_thread::sleep_until(m_freeAt - Took(m_buffered));
        return true;
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::duration Took(std::size_t bytes) const
    {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bytes / m_bytesPerSecond));
    }

    const double m_bytesPerSecond;
    const std::size_t m_buffered;
    std::vector<Written>& m_written;
    Clock::time_point m_freeAt;
    CRawInflater m_inflater;
};

// Compressing costs time that only a slow line gives back: a link starts at zlib's
// fastest level, a serial line then goes to level 6 (even when its buffers take a whole
// window of frames at once), a link that takes bytes faster than any serial line gets
// stored blocks within a stretch of writes, and within its first 64 KB, however quick its
// writes. Every write is as long as the same writes through one stream at the levels the
// link reports.
TEST(CompressedLink, TheLevelFollowsTheSpeedOfTheLink)
{
    constexpr int kFramesPerWrite = 30;  // about 4 KB, as frames sent ahead are gathered
    const struct {
        const char* name;
        double bytesPerSecond;
        std::size_t buffered;
        int level;  // the level the link comes to
    } cases[] = {
        {"115,200 baud, a window of frames taken at once", 11520, 16 * 1024, 6},
        {"921,600 baud", 92160, 0, 6},
        {"loopback", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LineTransport::Written> written;
        CCompressedTransport link(std::make_unique<LineTransport>(c.bytesPerSecond, c.buffered, written),
                                 std::string());
        // A serial line is watched for a second; a fast link until its writes are stored
        // (5 s at most), and then for 50 writes more.
        const auto start = std::chrono::steady_clock::now();
        CRawDeflater mirror;  // the same writes at the levels the link reports
        std::vector<int> levels;
        std::size_t arrivedAt = 0;  // the first write at the level the link comes to
        int seq = 1;
        for (;; seq += kFramesPerWrite) {
            const auto elapsed = std::chrono::steady_clock::now() - start;
            if (c.level != 0 && elapsed > std::chrono::seconds(1))
                break;
            if (c.level == 0 && (elapsed > std::chrono::seconds(5) || (arrivedAt && written.size() >= arrivedAt + 50)))
                break;
            const std::string frames = WaresFrames(seq, kFramesPerWrite);
            ASSERT_TRUE(link.Write(frames, 1000));
            ASSERT_EQ(written.back().plain, frames) << "write " << written.size();
            levels.push_back(link.Level());
            std::string compressed;
            ASSERT_TRUE(mirror.SetLevel(link.Level()));
            ASSERT_TRUE(mirror.Compress(frames, compressed));
            EXPECT_EQ(written.back().lineBytes, compressed.size()) << "write " << written.size();
            if (!arrivedAt && link.Level() == c.level)
                arrivedAt = written.size();
        }
        ASSERT_GT(written.size(), 5u);
        EXPECT_EQ(levels.front(), 1);
        EXPECT_LT(written.front().lineBytes * 2, written.front().plain.size());
        ASSERT_NE(arrivedAt, 0u) << "after " << written.size() << " writes";
        for (std::size_t i = arrivedAt; i < levels.size(); ++i)
            EXPECT_EQ(levels[i], c.level) << "write " << i + 1;
        if (c.level == 0) {
            for (std::size_t i = arrivedAt; i < written.size(); ++i)
                EXPECT_GE(written[i].lineBytes, written[i].plain.size()) << "write " << i + 1;
            std::size_t compressedBefore = 0;  // what went at level 1
            for (std::size_t i = 0; i + 1 < arrivedAt; ++i)
                compressedBefore += written[i].lineBytes;
            EXPECT_LT(compressedBefore, 64 * 1024 + written.front().plain.size());
        }
    }
}

}  // namespace
