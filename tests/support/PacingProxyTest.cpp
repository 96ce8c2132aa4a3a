// The pacing proxy between two loopback peers of the test's own: each direction at its
// rate after its delay, both at once, the bytes and busy time counted, the end of a
// link passed on after the bytes before it, and the proxy's own end at its lifetime.
#include "PacingProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace testing_support;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// No wait of a test peer lasts longer than this.
void LimitWaits(SOCKET socket)
{
    const DWORD limitMs = 5000;
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limitMs), sizeof(limitMs));
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limitMs), sizeof(limitMs));
}

bool SendBytes(SOCKET socket, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const int count = ::send(socket, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (count <= 0)
            return false;
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

// What one end received up to the end of the link, and when.
struct Arrival {
    std::string bytes;
    std::size_t firstBytes = 0;  // of the first read
    Clock::time_point first;
    Clock::time_point last;
    bool ended = false;  // the end of the link came (not an error or time-out)
};

Arrival ReceiveAll(SOCKET socket)
{
    Arrival arrival;
    char buffer[4096];
    for (;;) {
        const int count = ::recv(socket, buffer, sizeof(buffer), 0);
        if (count <= 0) {
            arrival.ended = count == 0;
            return arrival;
        }
        const Clock::time_point now = Clock::now();
        if (arrival.bytes.empty()) {
            arrival.first = now;
            arrival.firstBytes = static_cast<std::size_t>(count);
        }
        arrival.last = now;
        arrival.bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// One byte each way, so that the link through the proxy is set up before a test times it.
bool Handshake(SOCKET socket, bool first)
{
    char byte = 'h';
    if (first && ::send(socket, &byte, 1, 0) != 1)
        return false;
    if (::recv(socket, &byte, 1, 0) != 1)
        return false;
    return first || ::send(socket, &byte, 1, 0) == 1;
}

std::string Pattern(std::size_t size, char first)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(first + i % 61);
    return bytes;
}

// The terminal's end: a loopback listener whose one connection a test function serves.
class Terminal {
public:
    Terminal()
    {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
        m_listener = ListenOnLoopback(m_port);
    }
    ~Terminal()
    {
        if (m_thread.joinable())
            m_thread.join();
        ::closesocket(m_listener);
        ::WSACleanup();
    }
    unsigned short Port() const { return m_port; }
    template <typename Server>
    void Serve(Server serve)
    {
        m_thread = std::thread([this, serve] {
            const SOCKET socket = ::accept(m_listener, nullptr, nullptr);
            LimitWaits(socket);
            serve(socket);
            ::closesocket(socket);
        });
    }
    void Join() { m_thread.join(); }

private:
    SOCKET m_listener = INVALID_SOCKET;
    unsigned short m_port = 0;
    std::thread m_thread;
};

SOCKET ConnectTo(unsigned short port)
{
    const SOCKET socket = ConnectLoopback(port);
    if (socket != INVALID_SOCKET)
        LimitWaits(socket);
    return socket;
}

constexpr double kRate = 40000;
constexpr std::size_t kBytes = 16000;  // 0.4 s on the line
constexpr milliseconds kDelay{30};
const LineSpeed kLine{kRate, kDelay};

// A busy machine can hold up a peer's thread, never speed up the line: what the line
// allows holds in every try, "not later than that" in the best of a few.
constexpr int kTries = 3;

// How much later than the line allows the bytes of one direction came.
struct Lateness {
    double firstSeconds = 0;  // of the first byte, beyond the delay
    double rate = 0;          // after the first read
};

// Both directions at once through a new proxy; checks what must hold in every try.
std::vector<Lateness> PaceBothDirections()
{
    Terminal terminal;
    const std::string up = Pattern(kBytes, 'A');
    const std::string down = Pattern(kBytes, 'a');
    PacingProxy proxy(terminal.Port(), kLine, milliseconds(20000));
    EXPECT_NE(proxy.Port(), 0);

    Arrival atTerminal;
    Clock::time_point downSent;
    terminal.Serve([&](SOCKET socket) {
        if (!Handshake(socket, false))
            return;
        downSent = Clock::now();
        SendBytes(socket, down);
        ::shutdown(socket, SD_SEND);
        atTerminal = ReceiveAll(socket);
    });
    const Clock::time_point start = Clock::now();
    const SOCKET pc = ConnectTo(proxy.Port());
    EXPECT_NE(pc, INVALID_SOCKET);
    EXPECT_TRUE(Handshake(pc, true));
    const Clock::time_point upSent = Clock::now();
    EXPECT_TRUE(SendBytes(pc, up));
    ::shutdown(pc, SD_SEND);
    const Arrival atPc = ReceiveAll(pc);
    terminal.Join();
    ::closesocket(pc);

    const double lineSeconds = kBytes / kRate;
    const double delay = std::chrono::duration<double>(kDelay).count();
    std::vector<Lateness> lateness;
    for (const auto& [name, arrival, sent, sentAt] : {std::make_tuple("to the terminal", atTerminal, up, upSent),
                                                      std::make_tuple("to the PC", atPc, down, downSent)}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(arrival.bytes, sent);
        EXPECT_TRUE(arrival.ended) << "the end of the link must follow the bytes";
        // Never earlier than the line allows (1 ms for the clocks).
        EXPECT_GE(Seconds(sentAt, arrival.first), delay - 0.001);
        EXPECT_GE(Seconds(sentAt, arrival.last), delay + lineSeconds - 0.001);
        lateness.push_back({Seconds(sentAt, arrival.first) - delay,
                            (kBytes - arrival.firstBytes) / Seconds(arrival.first, arrival.last)});
    }
    // The handshake's byte each way counts too.
    const LineCounts counts = proxy.Counts();
    EXPECT_EQ(counts.toTerminal.bytes, kBytes + 1);
    EXPECT_EQ(counts.toPc.bytes, kBytes + 1);
    EXPECT_NEAR(counts.toTerminal.busySeconds, (kBytes + 1) / kRate, 1e-6);
    EXPECT_NEAR(counts.toPc.busySeconds, (kBytes + 1) / kRate, 1e-6);
    EXPECT_GE(counts.linkSeconds, 2 * delay + lineSeconds - 0.001);
    EXPECT_LE(counts.linkSeconds, SecondsSince(start));
    return lateness;
}

bool OnTime(const Lateness& lateness)
{
    return lateness.firstSeconds < 0.08 && lateness.rate < kRate * 1.05 && lateness.rate > kRate * 0.8;
}

TEST(PacingProxy, PacesBothDirectionsAtOnceAtTheRateAfterTheDelayAndCountsThem)
{
    std::vector<Lateness> lateness;
    for (int tries = 0; tries < kTries; ++tries) {
        lateness = PaceBothDirections();
        if (std::all_of(lateness.begin(), lateness.end(), OnTime))
            break;
    }
    for (const Lateness& direction : lateness) {
        EXPECT_LT(direction.firstSeconds, 0.08);
        EXPECT_LT(direction.rate, kRate * 1.05);
        EXPECT_GT(direction.rate, kRate * 0.8);
    }
}

// Six timed round trips of eight bytes through a new proxy (the first trip sets the link
// up); checks that none is shorter than the line allows.
std::vector<double> RoundTrips()
{
    Terminal terminal;
    PacingProxy proxy(terminal.Port(), kLine, milliseconds(20000));
    terminal.Serve([](SOCKET socket) {
        char buffer[16];
        for (int count; (count = ::recv(socket, buffer, sizeof(buffer), 0)) > 0;)
            SendBytes(socket, std::string(buffer, static_cast<std::size_t>(count)));
    });
    const SOCKET pc = ConnectTo(proxy.Port());
    EXPECT_NE(pc, INVALID_SOCKET);
    std::vector<double> trips;
    for (int i = 0; i < 7; ++i) {
        const Clock::time_point start = Clock::now();
        EXPECT_TRUE(SendBytes(pc, "12345678"));
        std::string echo;
        char buffer[16];
        while (echo.size() < 8) {
            const int count = ::recv(pc, buffer, sizeof(buffer), 0);
            if (count <= 0) {
                ADD_FAILURE() << "the echo did not come";
                break;
            }
            echo.append(buffer, static_cast<std::size_t>(count));
        }
        if (i > 0)
            trips.push_back(SecondsSince(start));
        EXPECT_EQ(echo, "12345678");
    }
    ::closesocket(pc);
    terminal.Join();
    const LineCounts counts = proxy.Counts();
    EXPECT_EQ(counts.toTerminal.bytes, 56u);
    EXPECT_EQ(counts.toPc.bytes, 56u);
    return trips;
}

TEST(PacingProxy, EachRoundTripTakesTheDelayBothWays)
{
    const double least = 2 * (std::chrono::duration<double>(kDelay).count() + 8 / kRate);
    double median = 0;
    for (int tries = 0; tries < kTries; ++tries) {
        std::vector<double> trips = RoundTrips();
        ASSERT_FALSE(trips.empty());
        for (const double trip : trips)
            EXPECT_GE(trip, least - 0.001);
        std::sort(trips.begin(), trips.end());
        median = trips[trips.size() / 2];
        if (median < least + 0.05)
            break;
    }
    EXPECT_LT(median, least + 0.05);
}

TEST(PacingProxy, UnpacedItPassesAndCountsEverything)
{
    Terminal terminal;
    const std::string up = Pattern(300000, 'A');
    Arrival atTerminal;
    terminal.Serve([&](SOCKET socket) {
        atTerminal = ReceiveAll(socket);
        SendBytes(socket, "done");
    });
    PacingProxy proxy(terminal.Port(), LineSpeed{}, milliseconds(20000));
    const SOCKET pc = ConnectTo(proxy.Port());
    ASSERT_NE(pc, INVALID_SOCKET);
    ASSERT_TRUE(SendBytes(pc, up));
    ::shutdown(pc, SD_SEND);
    const Arrival atPc = ReceiveAll(pc);
    terminal.Join();
    ::closesocket(pc);
    EXPECT_EQ(atTerminal.bytes, up);
    EXPECT_TRUE(atTerminal.ended);
    EXPECT_EQ(atPc.bytes, "done");
    EXPECT_TRUE(atPc.ended);
    const LineCounts counts = proxy.Counts();
    EXPECT_EQ(counts.toTerminal.bytes, up.size());
    EXPECT_EQ(counts.toPc.bytes, 4u);
    EXPECT_EQ(counts.toTerminal.busySeconds, 0.0);
    EXPECT_GT(counts.linkSeconds, 0);
}

TEST(PacingProxy, AtTheEndOfItsLifetimeItCutsEveryLinkAndTakesNoMore)
{
    // The terminal reads nothing and answers nothing: the PC's bytes pile up.
    Terminal terminal;
    std::atomic<bool> done{false};
    terminal.Serve([&done](SOCKET) {
        for (int i = 0; i < 100 && !done; ++i)
            ::Sleep(50);
    });
    const Clock::time_point start = Clock::now();
    auto proxy = std::make_unique<PacingProxy>(terminal.Port(), LineSpeed{1000, milliseconds(5)}, milliseconds(600));
    const SOCKET pc = ConnectTo(proxy->Port());
    ASSERT_NE(pc, INVALID_SOCKET);
    std::thread writer([pc] { SendBytes(pc, std::string(1 << 20, 'x')); });
    char buffer[16];
    const int count = ::recv(pc, buffer, sizeof(buffer), 0);
    const double cutAfter = SecondsSince(start);
    EXPECT_LE(count, 0);
    EXPECT_GE(cutAfter, 0.55);
    EXPECT_LT(cutAfter, 2.0);
    // Its port is free again, and another test's listener may take it: what must not
    // happen is that the stopped proxy relays a new link.
    ::Sleep(100);
    const auto relayed = proxy->Counts().toTerminal.bytes;
    const SOCKET late = ConnectLoopback(proxy->Port());
    if (late != INVALID_SOCKET) {
        SendBytes(late, "late");
        ::Sleep(200);
        ::closesocket(late);
    }
    EXPECT_EQ(proxy->Counts().toTerminal.bytes, relayed) << "a stopped proxy relayed a new link";
    const Clock::time_point stopping = Clock::now();
    proxy.reset();
    EXPECT_LT(SecondsSince(stopping), 1.0);
    writer.join();
    done = true;
    ::closesocket(pc);
}

TEST(PacingProxy, ATerminalThatTakesNoConnectionEndsTheLinkAtOnce)
{
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    unsigned short closedPort = 0;
    ::closesocket(ListenOnLoopback(closedPort));
    PacingProxy proxy(closedPort, kSerial115200, milliseconds(20000));
    const SOCKET pc = ConnectTo(proxy.Port());
    ASSERT_NE(pc, INVALID_SOCKET);
    const Clock::time_point start = Clock::now();
    char buffer[16];
    EXPECT_LE(::recv(pc, buffer, sizeof(buffer), 0), 0);
    EXPECT_LT(SecondsSince(start), 1.0);
    ::closesocket(pc);
    ::WSACleanup();
}

}  // namespace
