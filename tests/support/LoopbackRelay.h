#pragma once
#include <winsock2.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace testing_support {

// A socket listening on a free loopback port (Winsock started by the caller), and that
// port; INVALID_SOCKET when none could be had.
SOCKET ListenOnLoopback(unsigned short& port);
// A connection to that loopback port with TCP_NODELAY and reads that wait at most 50 ms
// (a relay's slice); INVALID_SOCKET when refused.
SOCKET ConnectLoopback(unsigned short port);

// One connection through a relay: the PC's end and its link to the terminal. Reads and
// writes wait in short slices and give up once the relay stops, so that no wait
// outlives it whatever the peers do.
class RelayLink {
public:
    RelayLink(SOCKET pc, SOCKET terminal, const std::atomic<bool>& stopping)
        : m_pc(pc), m_terminal(terminal), m_stopping(stopping)
    {
    }
    ~RelayLink();
    RelayLink(const RelayLink&) = delete;
    RelayLink& operator=(const RelayLink&) = delete;

    // Bytes that have arrived from that end, waiting for them; 0 at the end of the
    // link, on an error or when the relay stops.
    int Receive(bool fromPc, char* buffer, int size);
    // All the bytes to that end; false when the link or the relay ended first.
    bool Send(bool toPc, const char* bytes, std::size_t size);
    // No more bytes go to that end (it reads the end of the link after what was sent).
    void EndSending(bool toPc);
    // Both ends see the link end.
    void Cut();
    // True once the relay stops: a pump's own waits end then too.
    bool Stopping() const { return m_stopping; }

private:
    SOCKET m_pc;
    SOCKET m_terminal;
    const std::atomic<bool>& m_stopping;
};

// Listens on a free loopback port and links every connection it accepts to the target
// port; each direction of each link is passed by one call of the pump, in a thread of
// its own. A target that takes no connection ends the PC's link at once. At the end of
// its lifetime (or at Stop) the relay stops by itself: the listener closes and every
// link is cut.
class LoopbackRelay {
public:
    // Passes one direction of a link until it ends.
    using Pump = std::function<void(RelayLink& link, bool fromPc)>;

    LoopbackRelay(unsigned short targetPort, std::chrono::milliseconds lifetime, Pump pump);
    ~LoopbackRelay() { Stop(); }
    LoopbackRelay(const LoopbackRelay&) = delete;
    LoopbackRelay& operator=(const LoopbackRelay&) = delete;

    // 0 when no port could be had.
    unsigned short Port() const { return m_port; }
    // Stops and waits until every pump has returned.
    void Stop();

private:
    struct Connection;
    void AcceptLoop();
    void Watch();

    const unsigned short m_targetPort;
    const std::chrono::steady_clock::time_point m_deadline;
    const Pump m_pump;
    SOCKET m_listener = INVALID_SOCKET;
    unsigned short m_port = 0;
    std::atomic<bool> m_stopping{false};
    HANDLE m_stop = nullptr;
    std::vector<Connection*> m_connections;
    std::mutex m_mutex;
    std::thread m_acceptor;
    std::thread m_watchdog;
    bool m_winsock = false;
};

}  // namespace testing_support
