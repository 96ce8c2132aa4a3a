/*
 * Plays a server on its own thread for tests. The constructor binds a loopback socket and starts
 * the thread, which accepts a client, cuts its bytes into lines, records each and sends back what
 * the responder returns, or idle bytes during pauses. The recorded lines are shared with the
 * test's thread under a mutex; the destructor sets an atomic stop flag and joins.
 */
#include "LoopbackPeer.h"

#include <windows.h>

LoopbackPeer::LoopbackPeer(Responder responder, Stream idle)
    : m_responder(std::move(responder)), m_idle(std::move(idle))
{
    m_listener.Reset(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof(address);
    // The zeroed address asks for port 0, so the system picks a free one and getsockname reads it
    // back. If a step fails, no thread starts and the port stays 0.
    if (::bind(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(m_listener.Get(), 1) != 0 ||
        ::getsockname(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

LoopbackPeer::~LoopbackPeer()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

LoopbackPeer::Stream LoopbackPeer::Repeat(std::string bytes, unsigned long forMs)
{
    // Unset until the first call, so the time runs from the first pause served, not from the
    // making of the stream.
    std::optional<ULONGLONG> end;
    return [bytes, forMs, end]() mutable {
        if (!end)
            end = ::GetTickCount64() + forMs;
        return ::GetTickCount64() < *end ? bytes : std::string();
    };
}

std::vector<std::string> LoopbackPeer::Received() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_received;
}

bool LoopbackPeer::WaitForLines(std::size_t count, unsigned long timeoutMs) const
{
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    while (Received().size() < count) {
        if (::GetTickCount64() >= end)
            return false;
        ::Sleep(10);
    }
    return true;
}

void LoopbackPeer::Serve()
{
    CScopedSocket connection;
    while (!m_stop && !connection.Valid()) {
        if (WaitForSocket(m_listener.Get(), false, 50) == SocketWait::Ready)
            connection.Reset(::accept(m_listener.Get(), nullptr, nullptr));
    }
    std::string pending;
    while (!m_stop && connection.Valid()) {
        // The short waits also bound how long a set stop flag goes unnoticed.
        const SocketWait wait = WaitForSocket(connection.Get(), false, m_idle ? 1 : 50);
        if (wait == SocketWait::Timeout) {
            const std::string idle = m_idle ? m_idle() : std::string();
            if (!idle.empty())
                ::send(connection.Get(), idle.data(), static_cast<int>(idle.size()), 0);
            continue;
        }
        char buffer[4096];
        const int count = wait == SocketWait::Ready ? ::recv(connection.Get(), buffer, sizeof(buffer), 0) : -1;
        if (count <= 0)
            return;
        pending.append(buffer, count);
        // One read may hold several lines or a part: "1 PING\n2 CM" yields "1 PING" and keeps "2
        // CM" for the next read.
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            {
                // Recorded before the answer goes out, so a client that has its answer finds the
                // line in Received(). The lock is released before the responder runs.
                std::lock_guard<std::mutex> guard(m_lock);
                m_received.push_back(line);
            }
            const std::optional<std::string> answer = m_responder(line);
            if (!answer) {
                connection.Reset();
                break;
            }
            if (!answer->empty())
                ::send(connection.Get(), answer->data(), static_cast<int>(answer->size()), 0);
        }
    }
}
