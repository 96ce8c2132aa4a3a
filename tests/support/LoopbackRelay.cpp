/*
 * Passes loopback TCP connections on to a target port, with two pump threads for a working link.
 * AcceptLoop() connects to the target, stores the pair and starts the pumps. Watch() sleeps until
 * the deadline or Stop(), then sets m_stopping, closes the listener and cuts the stored links.
 * Receive() and Send() look at that flag between their waits, which lets Stop() join the pumps
 * before it deletes the connections. m_mutex guards the list while the acceptor and the watchdog
 * both run.
 */
#include "LoopbackRelay.h"

#include <ws2tcpip.h>

#include <algorithm>

namespace testing_support {
namespace {

// How long one wait lasts before the relay looks whether it has stopped. Reads wait in
// recv() with a time limit: under Wine a select() that has to wait for data wakes late,
// and a cut does not end a recv() that waits.
constexpr long kSliceMicroseconds = 50000;

void SetNoDelay(SOCKET socket)
{
    const BOOL noDelay = TRUE;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
    // Winsock takes this limit as a DWORD in milliseconds: 50000 microseconds give 50.
    const DWORD sliceMs = kSliceMicroseconds / 1000;
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&sliceMs), sizeof(sliceMs));
}

// True when the socket can be read (or written) within one slice, or has failed: the
// call that follows then tells which.
bool Ready(SOCKET socket, bool forWriting)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket, &set);
    timeval slice{0, kSliceMicroseconds};
    // A time-out returns 0 and gives false; SOCKET_ERROR is not 0 and so gives true.
    return ::select(0, forWriting ? nullptr : &set, forWriting ? &set : nullptr, nullptr, &slice) != 0;
}

}  // namespace

SOCKET ListenOnLoopback(unsigned short& port)
{
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The port stays 0, so bind() picks a free one and getsockname() reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::closesocket(listener);
        return INVALID_SOCKET;
    }
    port = ::ntohs(address.sin_port);
    return listener;
}

SOCKET ConnectLoopback(unsigned short port)
{
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(port);
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::closesocket(socket);
        return INVALID_SOCKET;
    }
    SetNoDelay(socket);
    return socket;
}

RelayLink::~RelayLink()
{
    ::closesocket(m_pc);
    ::closesocket(m_terminal);
}

int RelayLink::Receive(bool fromPc, char* buffer, int size)
{
    while (!m_stopping) {
        const int count = ::recv(fromPc ? m_pc : m_terminal, buffer, size, 0);
        if (count >= 0)
            return count;
        // A read that timed out goes back to the check of m_stopping; other errors look like the
        // end of the link to the pump.
        if (::WSAGetLastError() != WSAETIMEDOUT)
            return 0;
    }
    return 0;
}

bool RelayLink::Send(bool toPc, const char* bytes, std::size_t size)
{
    const SOCKET socket = toPc ? m_pc : m_terminal;
    std::size_t sent = 0;
    while (sent < size) {
        if (m_stopping)
            return false;
        if (!Ready(socket, true))
            continue;
        const int count = ::send(socket, bytes + sent, static_cast<int>(size - sent), 0);
        if (count <= 0)
            return false;
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

void RelayLink::EndSending(bool toPc)
{
    ::shutdown(toPc ? m_pc : m_terminal, SD_SEND);
}

void RelayLink::Cut()
{
    ::shutdown(m_pc, SD_BOTH);
    ::shutdown(m_terminal, SD_BOTH);
}

// Allocated singly and kept by pointer, so that the link the pump threads refer to stays in place
// when the vector grows.
struct LoopbackRelay::Connection {
    RelayLink link;
    std::thread fromPc;
    std::thread fromTerminal;

    Connection(SOCKET pc, SOCKET terminal, const std::atomic<bool>& stopping) : link(pc, terminal, stopping) {}
};

LoopbackRelay::LoopbackRelay(unsigned short targetPort, std::chrono::milliseconds lifetime, Pump pump)
    : m_targetPort(targetPort), m_deadline(std::chrono::steady_clock::now() + lifetime), m_pump(std::move(pump))
{
    WSADATA data;
    m_winsock = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    m_listener = ListenOnLoopback(m_port);
    // Without a listener the port stays 0, no thread starts and m_stop stays null, which Stop()
    // allows for.
    if (m_listener == INVALID_SOCKET)
        return;
    m_stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_acceptor = std::thread([this] { AcceptLoop(); });
    m_watchdog = std::thread([this] { Watch(); });
}

// At the end of the lifetime or at Stop: no more connections, every link cut.
void LoopbackRelay::Watch()
{
    // Rounded up so that the wait does not fall short of the deadline; a deadline already past
    // gives a negative count, which becomes 0 below.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now());
    ::WaitForSingleObject(m_stop, static_cast<DWORD>(std::max<long long>(left.count(), 0)));
    // The flag and the cuts share one lock: a connection is either in the list by now and cut
    // here, or added later by AcceptLoop(), which then sees the flag and cuts it.
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    ::closesocket(m_listener);
    for (Connection* connection : m_connections)
        connection->link.Cut();
}

// A later call, such as the destructor's after an explicit Stop(), finds the threads joined, the
// list empty and the handle null, and does nothing.
void LoopbackRelay::Stop()
{
    if (m_stop)
        ::SetEvent(m_stop);
    // The watchdog goes first because it closes the listener, which ends the acceptor. Once both
    // are joined the list no longer changes and needs no lock.
    if (m_watchdog.joinable())
        m_watchdog.join();
    if (m_acceptor.joinable())
        m_acceptor.join();
    for (Connection* connection : m_connections) {
        // A link whose target refused the connection has no pump threads.
        if (connection->fromPc.joinable()) {
            connection->fromPc.join();
            connection->fromTerminal.join();
        }
        delete connection;
    }
    m_connections.clear();
    if (m_stop)
        ::CloseHandle(m_stop);
    m_stop = nullptr;
    // Comes after the connections are deleted, as their destructors still close sockets.
    if (m_winsock)
        ::WSACleanup();
    m_winsock = false;
}

void LoopbackRelay::AcceptLoop()
{
    // Ends when the watchdog closes the listener.
    for (SOCKET pc; (pc = ::accept(m_listener, nullptr, nullptr)) != INVALID_SOCKET;) {
        // Receive() needs this read time limit to get back to its check of m_stopping;
        // ConnectLoopback() sets it for the other end.
        SetNoDelay(pc);
        const SOCKET terminal = ConnectLoopback(m_targetPort);
        auto* connection = new Connection(pc, terminal, m_stopping);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_connections.push_back(connection);
            // The relay stopped before this connection was listed. Its pumps may still start
            // below, but find the flag set.
            if (m_stopping)
                connection->link.Cut();
        }
        RelayLink& link = connection->link;
        // The cut shows the PC the end now; the entry stays in the list until Stop() deletes it.
        if (terminal == INVALID_SOCKET) {
            link.Cut();
            continue;
        }
        connection->fromPc = std::thread([this, &link] { m_pump(link, true); });
        connection->fromTerminal = std::thread([this, &link] { m_pump(link, false); });
    }
}

}  // namespace testing_support
