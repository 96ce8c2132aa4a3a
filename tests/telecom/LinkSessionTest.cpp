// The PC end of the link against a peer played by the test: a broken or silent
// link ends every request within its time limit.
#include "LinkSession.h"
#include "TcpTransport.h"

#include "LoopbackPeer.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

// Gives null when the connection fails, so each test asserts the session before using it. The
// session takes over the transport.
std::unique_ptr<CLinkSession> ConnectTo(const LoopbackPeer& peer)
{
    auto transport = CTcpTransport::Connect("127.0.0.1", peer.Port(), 5000);
    return transport ? std::make_unique<CLinkSession>(std::move(transport)) : nullptr;
}

// The SEQ of a received line, as text.
std::string SeqOf(const std::string& line)
{
    // Without a space find gives npos, and the whole line comes back.
    return line.substr(0, line.find(' '));
}

std::string RepeatText(const std::string& text, int times)
{
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

TEST(CLinkSession, SilentPeerEndsTheRequestAtItsTimeLimitAndKeepsTheLink)
{
    // An empty answer keeps the peer silent but connected, unlike std::nullopt, which hangs up.
    LoopbackPeer peer([](const std::string&) { return std::string(); });
    auto session = ConnectTo(peer);
    ASSERT_TRUE(session);

    LinkFrame response;
    const ULONGLONG start = ::GetTickCount64();
    EXPECT_FALSE(session->Request("PING", "", 300, response));
    const ULONGLONG elapsed = ::GetTickCount64() - start;
    // The tick count moves in steps of some 10 to 16 ms, so a wait of 300 ms can measure slightly
    // short.
    EXPECT_GE(elapsed, 280u);
    EXPECT_LT(elapsed, 2000u);
    // Running out of time is not a broken link: the session stays usable for further requests.
    EXPECT_TRUE(session->IsOpen());
}

TEST(CLinkSession, AStreamThatMakesNoAnswerEndsTheRequestAtItsTimeLimit)
{
    // None of these streams answers the request, though bytes keep coming. SEQ 0 lies below the
    // session's first SEQ, 1, so "0 PONG" is passed over as a late answer instead of breaking the
    // link.
    const struct {
        const char* name;
        std::string stream;
    } cases[] = {
        {"empty lines", std::string(65536, '\n')},
        {"empty lines with CR", RepeatText("\r\n", 32768)},
        {"late answers", RepeatText("0 PONG\n", 8192)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer peer([](const std::string&) { return std::string(); }, LoopbackPeer::Repeat(c.stream, 5000));
        auto session = ConnectTo(peer);
        ASSERT_TRUE(session);
        LinkFrame response;
        const ULONGLONG start = ::GetTickCount64();
        EXPECT_FALSE(session->Request("CMD", "x", 500, response));
        const ULONGLONG elapsed = ::GetTickCount64() - start;
        EXPECT_GE(elapsed, 480u);
        // A wait that started afresh whenever bytes arrived would overrun this bound.
        EXPECT_LT(elapsed, 1500u);
        EXPECT_TRUE(session->IsOpen());
    }
}

// A transport that always has empty lines waiting, as a serial port can, for a few seconds.
class EmptyLinesTransport : public ILinkTransport {
public:
    // Returns at once whatever the time limit, so the caller's own clock is all that can end its
    // wait.
    ReadResult Read(std::string& received, unsigned long) override
    {
        // The supply dries up after 5 s, so a receive that keeps reading as long as bytes come
        // fails its test instead of hanging it.
        if (::GetTickCount64() >= m_end)
            return ReadResult::Timeout;
        received += "\r\n\n";
        return ReadResult::Data;
    }
    bool Write(const std::string&, unsigned long) override { return true; }

private:
    ULONGLONG m_end = ::GetTickCount64() + 5000;
};

// Records every write and every read, in order; a read finds nothing.
class RecordingTransport : public ILinkTransport {
public:
    // The list belongs to the test and must outlive the channel, which owns this transport.
    explicit RecordingTransport(std::vector<std::string>& calls) : m_calls(calls) {}
    ReadResult Read(std::string&, unsigned long) override
    {
        m_calls.push_back("read");
        return ReadResult::Timeout;
    }
    bool Write(const std::string& bytes, unsigned long) override
    {
        // One entry per call, so the list shows how frames were grouped into writes as well as
        // their order.
        m_calls.push_back(bytes);
        return true;
    }

private:
    std::vector<std::string>& m_calls;
};

TEST(CFrameChannel, FramesSentAheadGoOutTogetherAndAlwaysBeforeAWait)
{
    std::vector<std::string> calls;
    CFrameChannel channel(std::make_unique<RecordingTransport>(calls));
    ASSERT_TRUE(channel.Queue(LinkFrame{1, "DATA", "a"}, 1000));
    ASSERT_TRUE(channel.Queue(LinkFrame{2, "DATA", "b"}, 1000));
    EXPECT_TRUE(calls.empty());
    LinkFrame frame;
    // Even with a time limit of 0 the queued frames are written first and one read is tried;
    // waiting with requests still queued would mean waiting for answers to frames the peer never
    // got.
    EXPECT_EQ(channel.Receive(frame, 0), CFrameChannel::Received::Timeout);
    EXPECT_THAT(calls, ElementsAre("1 DATA a\n2 DATA b\n", "read"));

    calls.clear();
    ASSERT_TRUE(channel.Queue(LinkFrame{3, "RECV", ""}, 1000));
    // Send takes the queued frame along in the same write, ahead of its own, and does not read.
    ASSERT_TRUE(channel.Send(LinkFrame{4, "BYE", ""}, 1000));
    EXPECT_THAT(calls, ElementsAre("3 RECV\n4 BYE\n"));

    // A long run of them goes out in writes of at most 32 frames, not held back until the end.
    calls.clear();
    for (unsigned long seq = 5; seq < 5 + 200; ++seq)
        ASSERT_TRUE(channel.Queue(LinkFrame{seq, "DATA", std::string(40, 'x')}, 1000));
    std::size_t written = 0;
    for (const std::string& write : calls) {
        // Each frame ends in one line feed and a line feed in a payload is escaped, so counting
        // them counts frames.
        const auto frames = static_cast<std::size_t>(std::count(write.begin(), write.end(), '\n'));
        EXPECT_GE(frames, 1u);
        EXPECT_LE(frames, 32u);
        written += frames;
    }
    // Up to 31 frames may still be queued here, as no Send or Receive follows. With full writes of
    // 32, six go out, 192 frames, and 8 remain.
    EXPECT_GT(written, 200u - 32u) << "frames held back";
}

TEST(CFrameChannel, BytesAlwaysWaitingDoNotHoldAWaitPastItsTimeLimit)
{
    CFrameChannel channel(std::make_unique<EmptyLinesTransport>());
    LinkFrame frame;
    const ULONGLONG start = ::GetTickCount64();
    // Empty lines yield no frame, so the channel has to check the time between reads that succeed.
    EXPECT_EQ(channel.Receive(frame, 300), CFrameChannel::Received::Timeout);
    EXPECT_LT(::GetTickCount64() - start, 1000u);
    EXPECT_TRUE(channel.IsOpen());
}

TEST(CLinkSession, AnswerToARequestNotYetMadeBreaksTheLink)
{
    // Request 1 is answered with "2 OK". A SEQ ahead of the requests made cannot be a late answer,
    // so the two ends no longer agree and the session gives up the link.
    LoopbackPeer peer([](const std::string& line) { return std::to_string(std::stoul(SeqOf(line)) + 1) + " OK\n"; });
    auto session = ConnectTo(peer);
    ASSERT_TRUE(session);
    LinkFrame response;
    EXPECT_FALSE(session->Request("CMD", "x", 5000, response));
    EXPECT_FALSE(session->IsOpen());
}

TEST(CLinkSession, BrokenLinksFailAtOnceAndStayBroken)
{
    // The overlong line has no line feed, so it has to be refused by its length alone. "hello" has
    // no SEQ, and \x is not a known escape.
    const struct {
        const char* name;
        LoopbackPeer::Responder responder;
    } cases[] = {
        {"peer hangs up", [](const std::string&) { return std::nullopt; }},
        {"line that is no frame", [](const std::string&) { return std::string("hello\n"); }},
        {"bad escape", [](const std::string& line) { return SeqOf(line) + " LINE a\\x\n"; }},
        {"overlong line", [](const std::string&) { return std::string(kMaxFrameBytes + 10, 'x'); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer peer(c.responder);
        auto session = ConnectTo(peer);
        ASSERT_TRUE(session);
        LinkFrame response;
        const ULONGLONG start = ::GetTickCount64();
        EXPECT_FALSE(session->Request("RECV", "", 5000, response));
        // The second request meets a link already broken and must fail without waiting; both
        // together have 2 s, less than the 5 s limit of either.
        EXPECT_FALSE(session->Request("RECV", "", 5000, response));
        EXPECT_LT(::GetTickCount64() - start, 2000u);
        EXPECT_FALSE(session->IsOpen());
    }
}

TEST(CLinkSession, RequestTooLongForAFrameIsNotSent)
{
    LoopbackPeer peer([](const std::string& line) { return SeqOf(line) + " OK\n"; });
    auto session = ConnectTo(peer);
    ASSERT_TRUE(session);
    LinkFrame response;
    // The payload alone fills the limit, so "1 DATA " puts the frame 7 bytes over. It is refused
    // before anything is written, which leaves the stream intact and the link open.
    EXPECT_FALSE(session->Request("DATA", std::string(kMaxFrameBytes, 'x'), 1000, response));
    EXPECT_TRUE(session->IsOpen());
    // The longest payload that fits still goes, with the next SEQ.
    const std::string longest(kMaxFrameBytes - std::string("1 DATA ").size(), 'y');
    EXPECT_TRUE(session->Request("DATA", longest, 5000, response));
    // SEQ 1 shows that the refused request used up no number.
    EXPECT_EQ(response.seq, 1ul);
    // Close sends the BYE, which is the second line waited for below, so it has to come first.
    session->Close();
    ASSERT_TRUE(peer.WaitForLines(2));
    EXPECT_EQ(peer.Received()[0], "1 DATA " + longest);
    EXPECT_EQ(peer.Received()[1], "2 BYE");
}

}  // namespace
