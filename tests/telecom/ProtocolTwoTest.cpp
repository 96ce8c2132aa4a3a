// Link protocol version 2 in the component: the agreement, requests sent ahead, kept
// failures and reply lines read ahead after MORE, against terminals played by the test.
#include "ComponentFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using ::testing::ElementsAreArray;
using namespace component_test;

// Lines received by a peer that start with the request (after the SEQ).
std::size_t CountOf(const LoopbackPeer& peer, const std::string& request)
{
    std::size_t count = 0;
    for (const std::string& line : peer.Received())
        count += WithoutSeq(line).rfind(request, 0) == 0 ? 1 : 0;
    return count;
}

// A version 2 terminal: PONG 2 to the offer, OK to CMD, DATA and END, and the scripted
// responses to RECV in turn ("LINE" once they are used up).
LoopbackPeer::Responder ScriptedTerminal(std::vector<std::string> receiveAnswers)
{
    auto script = std::make_shared<std::deque<std::string>>(receiveAnswers.begin(), receiveAnswers.end());
    return [script](const std::string& line) -> std::optional<std::string> {
        const std::string request = WithoutSeq(line);
        std::string answer = "OK";
        if (IsOffer(request)) {
            answer = "PONG 2";
        } else if (request == "RECV") {
            answer = script->empty() ? "LINE" : script->front();
            if (!script->empty())
                script->pop_front();
        }
        return SeqOf(line) + " " + answer + "\n";
    };
}

TEST_F(Component, AVersionOneTerminalSeesTheFramesOfVersionOne)
{
    const std::vector<std::string> expected = {"1 PING 3", "2 CMD 121",  "3 DATA a", "4 DATA b", "5 DATA c",
                                               "6 END",    "7 CMD 021",  "8 RECV",   "9 RECV",   "10 RECV",
                                               "11 PING",  "12 BYE"};
    const struct {
        int version;
        const char* list[3];
    } terminals[] = {
        {1, {"LINE a", "LINE b", "LINE \x04"}},
        {2, {"MORE 2 a", "MORE 1 b", "LINE \x04"}},
    };
    for (const auto& terminal : terminals) {
        SCOPED_TRACE(terminal.version);
        std::map<std::string, std::string> answers = {{"PING", "PONG"},   {"CMD 121", "OK"}, {"DATA a", "OK"},
                                                      {"DATA b", "OK"},   {"DATA c", "OK"},  {"END", "OK"},
                                                      {"CMD 021", "OK"}};
        auto list = std::make_shared<std::deque<std::string>>(std::begin(terminal.list), std::end(terminal.list));
        const LoopbackPeer::Responder table = AnswerTable(answers, terminal.version);
        LoopbackPeer peer([&](const std::string& line) -> std::optional<std::string> {
            if (WithoutSeq(line) != "RECV")
                return table(line);
            const std::string answer = list->front();
            list->pop_front();
            return SeqOf(line) + " " + answer + "\n";
        });
        ASSERT_EQ(Open(peer.PortText()), 1);

        EXPECT_EQ(Ready(), 1);
        EXPECT_EQ(Command(L"121"), 1);
        for (const wchar_t* data : {L"a", L"b", L"c"})
            EXPECT_EQ(Data(data), 1);
        EXPECT_EQ(End(), 1);
        EXPECT_EQ(Command(L"021"), 1);
        std::vector<std::wstring> replies(3);
        for (std::wstring& reply : replies)
            EXPECT_EQ(Receive(reply), 1);
        EXPECT_THAT(replies, ElementsAreArray({L"a", L"b", L"\x04"}));
        EXPECT_EQ(Ready(), 1);
        EXPECT_EQ(ProtocolVersion(), std::to_wstring(terminal.version));
        EXPECT_EQ(Close(), 1);

        ASSERT_TRUE(peer.WaitForLines(expected.size()));
        EXPECT_THAT(peer.Received(), ElementsAreArray(expected));
    }
}

TEST_F(Component, ARefusedDataStringEndsTheExchangeOnEitherVersion)
{
    // Version 1 shows it at once; version 2 at the next call whose result is checked,
    // and from then on every call fails without sending anything until ClosePort.
    const struct {
        int version;
        int failedData;  // the SendData that returns 0; 0: none
        long end;        // EndData after all 100, when every SendData returned 1
    } cases[] = {{1, 50, -1}, {2, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        std::map<std::string, std::string> answers = {{"PING", "PONG"}, {"END", "OK"}, {"CMD x", "OK"}};
        for (int i = 1; i <= 100; ++i)
            answers["DATA " + std::to_string(i)] = i == 50 ? "NO record 50" : "OK";
        LoopbackPeer peer(AnswerTable(answers, c.version));
        ASSERT_EQ(Open(peer.PortText()), 1);
        ASSERT_EQ(Ready(), 1);

        int failedData = 0;
        for (int i = 1; i <= 100 && failedData == 0; ++i)
            failedData = Data(std::to_wstring(i)) == 1 ? 0 : i;
        EXPECT_EQ(failedData, c.failedData);
        if (failedData != 0)
            continue;
        EXPECT_EQ(End(), c.end);

        const std::size_t sent = 1 + 100;  // PING and the data strings; END was not sent
        ASSERT_TRUE(peer.WaitForLines(sent));
        EXPECT_EQ(Command(L"x"), 0);
        EXPECT_EQ(Data(L"1"), 0);
        EXPECT_EQ(Ready(), 0);
        std::wstring reply = L"stale";
        EXPECT_EQ(Receive(reply), 0);
        EXPECT_EQ(reply, L"");
        ::Sleep(100);
        EXPECT_EQ(peer.Received().size(), sent) << "nothing sent after the failure";
        EXPECT_EQ(Close(), 1);
        ASSERT_TRUE(peer.WaitForLines(sent + 1));
        EXPECT_EQ(WithoutSeq(peer.Received().back()), "BYE");
    }
}

TEST_F(Component, ALinkDroppedWithRequestsOutstandingEndsEveryCallAtOnce)
{
    // The terminal takes 100 data strings without answering, then hangs up.
    LoopbackPeer peer([](const std::string& line) -> std::optional<std::string> {
        if (IsOffer(WithoutSeq(line)))
            return SeqOf(line) + " PONG 2\n";
        if (WithoutSeq(line) == "DATA 100")
            return std::nullopt;
        return std::string();
    });
    ASSERT_EQ(Open(peer.PortText()), 1);
    ASSERT_EQ(Ready(), 1);
    for (int i = 1; i <= 100; ++i)
        ASSERT_EQ(Data(std::to_wstring(i)), 1) << "sent ahead: " << i;

    const ULONGLONG start = ::GetTickCount64();
    EXPECT_EQ(End(), 0);
    EXPECT_EQ(Data(L"101"), 0);
    EXPECT_EQ(Command(L"x"), 0);
    std::wstring reply;
    EXPECT_EQ(Receive(reply), 0);
    EXPECT_EQ(Ready(100), 0);
    EXPECT_EQ(Close(), 1);
    EXPECT_LT(::GetTickCount64() - start, 2000u);
}

TEST_F(Component, MoreCountsThatLieEndCleanly)
{
    const struct {
        const char* name;
        std::vector<std::string> answers;  // to RECV in turn, then "LINE"
        std::vector<std::wstring> replies;  // of as many Receive calls
        long lastResult;
    } cases[] = {
        {"true counts", {"MORE 2 a", "MORE 1", "LINE \x04"}, {L"a", L"", L"\x04", L""}, 1},
        {"list shorter than announced", {"MORE 5 a", "LINE b"}, {L"a", L"b", L"", L"", L"", L"", L""}, 1},
        {"count of 0", {"MORE 0 a", "LINE b"}, {L"a", L"b"}, 1},
        {"count that is no number", {"MORE x a"}, {L""}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer peer(ScriptedTerminal(c.answers));
        ASSERT_EQ(Open(peer.PortText()), 1);
        ASSERT_EQ(Ready(), 1);
        std::vector<std::wstring> replies;
        long result = 1;
        for (std::size_t i = 0; i < c.replies.size(); ++i) {
            std::wstring reply;
            result = Receive(reply);
            replies.push_back(reply);
        }
        EXPECT_EQ(result, c.lastResult);
        EXPECT_THAT(replies, ElementsAreArray(c.replies));
        EXPECT_EQ(Close(), 1);
        ASSERT_TRUE(peer.WaitForLines(c.replies.size() + 2));
        EXPECT_EQ(CountOf(peer, "RECV"), c.replies.size()) << "one RECV a reply: nothing asked for in vain";
    }
}

TEST_F(Component, ACountAboveTheWindowReadsAheadAWindowRefilledABatchAtATime)
{
    LoopbackPeer peer(ScriptedTerminal(std::vector<std::string>(400, "MORE 100000 x")));
    ASSERT_EQ(Open(peer.PortText()), 1);
    ASSERT_EQ(Ready(), 1);
    std::wstring reply;
    ASSERT_EQ(Receive(reply), 1);
    ASSERT_TRUE(peer.WaitForLines(2 + 128));
    // Up to 31 replies taken leave too little room for a batch: nothing more is asked.
    for (int i = 0; i < 31; ++i)
        ASSERT_EQ(Receive(reply), 1);
    ::Sleep(200);
    EXPECT_EQ(CountOf(peer, "RECV"), 1u + 128u);
    ASSERT_EQ(Receive(reply), 1);
    EXPECT_EQ(reply, L"x");
    ASSERT_TRUE(peer.WaitForLines(2 + 128 + 32));
    EXPECT_EQ(Close(), 1);
    ::Sleep(200);
    EXPECT_EQ(CountOf(peer, "RECV"), 1u + 128u + 32u);
}

TEST_F(Component, AFullWindowOfDataStringsIsRefilledABatchAtATime)
{
    // The terminal answers one request a millisecond, in order, and pauses after its 31st
    // answer: a PC side that sent a data string for every answer read would send the
    // 129th data string in the pause.
    struct Terminal {
        std::mutex lock;
        std::deque<std::string> unanswered;  // SEQs
        int answered = 0;
        ULONGLONG pauseEnd = 0;
        int answeredBeforeRefill = -1;  // when the first data string beyond the window came
        int dataStrings = 0;
    };
    auto terminal = std::make_shared<Terminal>();
    LoopbackPeer peer(
        [terminal](const std::string& line) -> std::optional<std::string> {
            const std::string request = WithoutSeq(line);
            if (IsOffer(request))
                return SeqOf(line) + " PONG 2\n";
            if (request == "BYE")
                return std::string();
            const std::lock_guard<std::mutex> guard(terminal->lock);
            if (request.rfind("DATA", 0) == 0 && ++terminal->dataStrings == 129)
                terminal->answeredBeforeRefill = terminal->answered;
            terminal->unanswered.push_back(SeqOf(line));
            return std::string();
        },
        [terminal]() -> std::string {
            const std::lock_guard<std::mutex> guard(terminal->lock);
            if (terminal->unanswered.empty())
                return std::string();
            if (terminal->answered == 31 && terminal->pauseEnd == 0)
                terminal->pauseEnd = ::GetTickCount64() + 300;
            if (::GetTickCount64() < terminal->pauseEnd)
                return std::string();
            ++terminal->answered;
            const std::string seq = terminal->unanswered.front();
            terminal->unanswered.pop_front();
            return seq + " OK\n";
        });
    ASSERT_EQ(Open(peer.PortText()), 1);
    ASSERT_EQ(Ready(), 1);
    for (int i = 1; i <= 200; ++i)
        ASSERT_EQ(Data(std::to_wstring(i)), 1);
    EXPECT_EQ(End(), 1);
    EXPECT_EQ(Close(), 1);
    const std::lock_guard<std::mutex> guard(terminal->lock);
    EXPECT_EQ(terminal->dataStrings, 200);
    EXPECT_GE(terminal->answeredBeforeRefill, 32);
}

TEST_F(Component, DataStringsGoAheadWithoutWaitingForTheirAnswers)
{
    // Every answer to a data string comes only after the terminal has seen 100 of them.
    LoopbackPeer peer([](const std::string& line) -> std::optional<std::string> {
        const std::string request = WithoutSeq(line);
        if (IsOffer(request))
            return SeqOf(line) + " PONG 2\n";
        if (request == "DATA 100") {
            std::string answers;
            for (int seq = 2; seq <= 101; ++seq)
                answers += std::to_string(seq) + " OK\n";
            return answers;
        }
        return request == "END" ? SeqOf(line) + " OK\n" : std::string();
    });
    ASSERT_EQ(Open(peer.PortText()), 1);
    ASSERT_EQ(Ready(), 1);
    for (int i = 1; i <= 100; ++i)
        ASSERT_EQ(Data(std::to_wstring(i)), 1);
    EXPECT_EQ(End(), 1);
    EXPECT_EQ(Close(), 1);
}

TEST_F(Component, AgreementComesFromTheFirstPong)
{
    // The offer's answer comes too late; the terminal then answers every PING with PONG 2.
    LoopbackPeer peer([](const std::string& line) -> std::optional<std::string> {
        if (line == "1 PING 3")
            return std::string();
        if (line == "2 PING")
            return "1 PONG 2\n2 PONG 2\n";
        return std::string();
    });
    ASSERT_EQ(Open(peer.PortText()), 1);
    EXPECT_EQ(Ready(200), 0);
    EXPECT_EQ(ProtocolVersion(), L"1");
    EXPECT_EQ(Ready(), 1);
    EXPECT_EQ(ProtocolVersion(), L"2");
}

}  // namespace

namespace {

// Sets an environment variable of this process for one scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const wchar_t* name, const wchar_t* value) : m_name(name) { ::SetEnvironmentVariableW(name, value); }
    ~ScopedEnvironment() { ::SetEnvironmentVariableW(m_name, nullptr); }

private:
    const wchar_t* m_name;
};

TEST_F(Component, TelecomProtocolMakesItAnOlderComponentForANewerTerminal)
{
    // The terminal speaks 3 and answers the highest version not above the offer; an
    // offer of 3 gets no answer here, as this peer cannot compress.
    const struct {
        const wchar_t* setting;
        const char* ping;
        long ready;
        const wchar_t* agreed;
    } cases[] = {{L"2", "1 PING 2", 1, L"2"}, {L"1", "1 PING", 1, L"1"},       {L"3", "1 PING 3", 0, L"1"},
                 {L"4", "1 PING 3", 0, L"1"}, {L"20", "1 PING 3", 0, L"1"}, {L"", "1 PING 3", 0, L"1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.setting)));
        ScopedEnvironment setting(L"TELECOM_PROTOCOL", c.setting);
        LoopbackPeer peer([](const std::string& line) -> std::optional<std::string> {
            const std::string request = WithoutSeq(line);
            if (request == "PING 3")
                return std::string();
            if (IsOffer(request))
                return SeqOf(line) + " PONG 2\n";
            return SeqOf(line) + (request == "PING" ? " PONG\n" : " OK\n");
        });
        ASSERT_EQ(Open(peer.PortText()), 1);
        EXPECT_EQ(Ready(300), c.ready);
        EXPECT_EQ(Command(L"--s"), 1);
        EXPECT_EQ(ProtocolVersion(), c.agreed);
        EXPECT_EQ(Close(), 1);
        ASSERT_TRUE(peer.WaitForLines(1));
        EXPECT_EQ(peer.Received().front(), c.ping);
    }
}

}  // namespace
