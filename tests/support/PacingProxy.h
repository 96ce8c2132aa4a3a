#pragma once
#include "LoopbackRelay.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace testing_support {

// What a line does to the bytes of each direction: they leave one after another at
// this rate and arrive this much later. A rate of 0 passes them at once (loopback).
struct LineSpeed {
    double bytesPerSecond = 0;
    std::chrono::milliseconds delay{0};
};

// A serial cable at 115,200 baud (ten bits a byte) with 5 ms from end to end.
constexpr LineSpeed kSerial115200{11520, std::chrono::milliseconds(5)};

// What passed one way, over all links of a proxy.
struct LineCount {
    std::uint64_t bytes = 0;
    // Time the line was sending in that direction (0 on an unpaced line).
    double busySeconds = 0;
};

struct LineCounts {
    LineCount toTerminal;
    LineCount toPc;
    // Time during which a link was open, from the PC's connection to the end of both
    // directions.
    double linkSeconds = 0;
};

// Stands between the PC and the terminal on loopback as a line of the given speed
// would: each direction is a line of its own that sends one byte after another at the
// rate and hands them over after the delay, while both directions run at once. Every
// link of the proxy uses the same two lines. An end of the link reaches the far side
// after the bytes sent before it. It counts the bytes and the busy time of each line;
// at the end of its lifetime it cuts every link and stops.
class PacingProxy {
public:
    PacingProxy(unsigned short terminalPort, LineSpeed speed, std::chrono::milliseconds lifetime);
    ~PacingProxy();
    PacingProxy(const PacingProxy&) = delete;
    PacingProxy& operator=(const PacingProxy&) = delete;

    // 0 when no port could be had.
    unsigned short Port() const { return m_relay->Port(); }
    // The port text for OpenPort: "tcp:127.0.0.1:PORT".
    std::wstring PortText() const;
    LineCounts Counts() const;
    void Stop() { m_relay->Stop(); }

private:
    using Clock = std::chrono::steady_clock;
    struct Line {
        Clock::time_point freeAt;
        LineCount count;
    };
    void Pass(RelayLink& link, bool fromPc);
    void Relay(RelayLink& link, bool fromPc, Line& line);
    void Pace(RelayLink& link, bool fromPc, Line& line);

    const LineSpeed m_speed;
    Line m_toTerminal;
    Line m_toPc;
    // Directions still running per link, and the links open.
    std::map<const RelayLink*, int> m_running;
    int m_open = 0;
    Clock::time_point m_openedAt;
    double m_linkSeconds = 0;
    mutable std::mutex m_mutex;
    // Last: it stops, its pumps ended, before the state they use goes.
    std::unique_ptr<LoopbackRelay> m_relay;
};

}  // namespace testing_support
