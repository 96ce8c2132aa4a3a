#pragma once
#include "WinsockSession.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The terminal end of a link, played inside the test: it accepts one connection on a
// free loopback port and answers each line it receives through the responder.
class LoopbackPeer {
public:
    // The bytes to write for one received line (without its LF), possibly none;
    // nothing at all (nullopt) closes the connection.
    using Responder = std::function<std::optional<std::string>(const std::string& line)>;

    // Bytes written whenever no request arrived for a millisecond, for ever (none by default).
    using Stream = std::function<std::string()>;

    explicit LoopbackPeer(Responder responder, Stream idle = Stream());

    // The bytes, again and again for the given time, then nothing.
    static Stream Repeat(std::string bytes, unsigned long forMs);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    std::string Port() const { return std::to_string(m_port); }
    std::wstring PortText() const { return L"tcp:127.0.0.1:" + std::to_wstring(m_port); }

    // The lines received so far.
    std::vector<std::string> Received() const;
    // Waits until at least count lines have arrived; false after the time limit.
    bool WaitForLines(std::size_t count, unsigned long timeoutMs = 5000) const;

private:
    void Serve();

    CWinsockSession m_winsock;
    CScopedSocket m_listener;
    unsigned short m_port = 0;
    Responder m_responder;
    Stream m_idle;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    std::vector<std::string> m_received;
    std::thread m_thread;
};
