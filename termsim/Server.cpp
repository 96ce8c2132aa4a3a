/*
 * Listens on one address and serves one connection at a time, passing requests to the terminal and
 * sending its answers after a set delay. Run accepts and hands over to Serve, which queues each
 * answer with its due time; SendDue writes and logs those that are due. While the terminal is out
 * of its cradle or restarting, StayAway closes the listener but keeps the port bound. Listen must
 * succeed before Run, since it stores the address that StayAway binds again.
 */
#include "Server.h"

#include "TcpTransport.h"

#include <ws2tcpip.h>

#include <cstdio>
#include <vector>

namespace {

// How often a wait looks whether the simulator is to stop.
constexpr unsigned long kStopCheckMs = 200;
constexpr unsigned long kSendTimeoutMs = 5000;
// Answers held back at most: more than the PC may send ahead.
constexpr std::size_t kMaxPending = 1024;

unsigned short LocalPort(SOCKET socket)
{
    // Has room for an address of either family.
    sockaddr_storage address{};
    int size = sizeof(address);
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

}  // namespace

bool CServer::Listen(const std::string& host, const std::string& port, std::string& error)
{
    if (!m_winsock.Started()) {
        error = "Winsock did not start";
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* addresses = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &addresses) != 0) {
        error = "cannot resolve " + host + ":" + port;
        return false;
    }
    CScopedSocket listener(::socket(addresses->ai_family, addresses->ai_socktype, addresses->ai_protocol));
    const bool listening = listener.Valid() &&
                           ::bind(listener.Get(), addresses->ai_addr, static_cast<int>(addresses->ai_addrlen)) == 0 &&
                           ::listen(listener.Get(), SOMAXCONN) == 0;
    ::freeaddrinfo(addresses);
    if (!listening) {
        error = "cannot listen on " + host + ":" + port + " (error " + std::to_string(::WSAGetLastError()) + ")";
        return false;
    }
    m_listener = std::move(listener);
    // The address is read back from the socket, so with port "0" it holds the port the system
    // picked, and StayAway can bind that same one.
    m_addressSize = sizeof(m_address);
    ::getsockname(m_listener.Get(), reinterpret_cast<sockaddr*>(&m_address), &m_addressSize);
    m_port = LocalPort(m_listener.Get());
    return true;
}

bool CServer::Run(CTerminal& terminal, CTranscript& transcript, unsigned long dropAfterFrames,
                 const std::atomic<bool>& stop)
{
    while (!stop && m_listener.Valid()) {
        if (!InCradle()) {
            StayAway([this] { return InCradle(); }, stop);
            continue;
        }
        if (WaitForSocket(m_listener.Get(), false, kStopCheckMs) != SocketWait::Ready)
            continue;
        CScopedSocket connection(::accept(m_listener.Get(), nullptr, nullptr));
        if (connection.Valid())
            Serve(std::move(connection), terminal, transcript, dropAfterFrames, stop);
    }
    // False when StayAway could not take the port back and left no listener; a plain stop gives
    // true.
    return m_listener.Valid();
}

void CServer::Serve(CScopedSocket connection, CTerminal& terminal, CTranscript& transcript,
                   unsigned long dropAfterFrames, const std::atomic<bool>& stop)
{
    CFrameChannel channel(std::make_unique<CTcpTransport>(std::move(connection)));
    terminal.Connect();
    std::deque<Pending> pending;
    unsigned long frames = 0;
    // Kept from request to request, so that their blocks are reused.
    LinkFrame request;
    LinkFrame response;
    while (!stop && channel.IsOpen() && InCradle()) {
        const ULONGLONG now = ::GetTickCount64();
        // With answers pending, the wait lasts until the oldest is due: due at 1200 and now 1000
        // gives 200 ms. One already due gives 0, and the comparison keeps the unsigned subtraction
        // from wrapping.
        const unsigned long waitMs =
            pending.empty() ? kStopCheckMs
                            : static_cast<unsigned long>(pending.front().due > now ? pending.front().due - now : 0);
        // Whoever waits for a request that is not answered yet finds it logged.
        if (waitMs > 0)
            transcript.Flush();
        const CFrameChannel::Received received = channel.Receive(request, waitMs);
        if (received == CFrameChannel::Received::Broken)
            break;
        if (received == CFrameChannel::Received::Timeout) {
            // Requests sent ahead are all read before their answers go, in one write.
            SendDue(channel, pending, transcript, false);
            continue;
        }
        transcript.Log("PC", request);
        // The request that reaches the limit is logged but not handled, and pending answers are
        // not sent: a limit of 3 lets two requests through. The count starts anew on each
        // connection.
        if (dropAfterFrames != 0 && ++frames >= dropAfterFrames)
            break;

        const CTerminal::Action action = terminal.Handle(request, response);
        switch (action) {
        case CTerminal::Action::Answer:
        case CTerminal::Action::AnswerThenCompress:
            pending.push_back(Pending{::GetTickCount64() + m_replyDelayMs, std::move(response),
                                      action == CTerminal::Action::AnswerThenCompress});
            if (pending.size() >= kMaxPending)
                SendDue(channel, pending, transcript, true);
            break;
        case CTerminal::Action::Silent:
            break;
        case CTerminal::Action::Hangup:
            // Answers to earlier requests still go out, after their delay, before the link closes.
            SendDue(channel, pending, transcript, true);
            channel.Close();
            break;
        }
        unsigned long restartMs = 0;
        // Asked after the switch, so an answer to the request that caused the restart is already
        // queued and goes out before the link closes.
        if (terminal.TakeRestart(restartMs)) {
            SendDue(channel, pending, transcript, true);
            channel.Close();
            Restart(restartMs, stop);
            return;
        }
    }
    transcript.Flush();
}

void CServer::SendDue(CFrameChannel& channel, std::deque<Pending>& pending, CTranscript& transcript, bool all)
{
    // Answers are queued in the order they fall due, so waiting for the last one covers those
    // before it.
    if (all && !pending.empty()) {
        const ULONGLONG now = ::GetTickCount64();
        if (pending.back().due > now)
            ::Sleep(static_cast<DWORD>(pending.back().due - now));
    }
    const ULONGLONG now = ::GetTickCount64();
    // The requests are on disk before the PC sees their answers.
    transcript.Flush();
    while (!pending.empty() && pending.front().due <= now) {
        std::vector<LinkFrame> due;
        due.reserve(pending.size());
        bool compressAfter = false;
        // A batch ends at the answer after which compression starts, since that answer itself
        // still goes uncompressed: of A, B and C with B marked, A and B go in one send,
        // compression starts, and C goes in the next batch.
        while (!compressAfter && !pending.empty() && pending.front().due <= now) {
            due.push_back(std::move(pending.front().response));
            compressAfter = pending.front().compressAfter;
            pending.pop_front();
        }
        if (!channel.Send(due, kSendTimeoutMs) || (compressAfter && !channel.StartCompression(kSendTimeoutMs)))
            return;
        for (const LinkFrame& response : due)
            transcript.Log("T", response);
        transcript.Flush();
    }
}

void CServer::Restart(unsigned long restartMs, const std::atomic<bool>& stop)
{
    // With a restart of 120 ms and a check about every 50 ms, the terminal is back after roughly
    // 150 ms.
    const ULONGLONG start = ::GetTickCount64();
    StayAway([restartMs, start] { return restartMs != UpdateScenario::kNever && ::GetTickCount64() - start >= restartMs; },
             stop);
}

void CServer::StayAway(const std::function<bool()>& back, const std::atomic<bool>& stop)
{
    // The listener is closed first, then a socket is bound without listen: the port stays taken
    // while connection attempts are refused. If a step below fails, m_listener stays empty, which
    // ends Run.
    m_listener.Reset();
    // The closed connection waits out its time on this port: allow the bind all the same.
    CScopedSocket placeholder(::socket(m_address.ss_family, SOCK_STREAM, IPPROTO_TCP));
    const BOOL reuse = TRUE;
    if (!placeholder.Valid() ||
        ::setsockopt(placeholder.Get(), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse),
                     sizeof(reuse)) != 0 ||
        ::bind(placeholder.Get(), reinterpret_cast<const sockaddr*>(&m_address), m_addressSize) != 0) {
        std::fprintf(stderr, "termsim: cannot keep port %u while away (error %d)\n", m_port, ::WSAGetLastError());
        return;
    }
    while (!stop && !back())
        ::Sleep(kStopCheckMs / 4);
    if (::listen(placeholder.Get(), SOMAXCONN) != 0) {
        std::fprintf(stderr, "termsim: cannot listen again on port %u (error %d)\n", m_port, ::WSAGetLastError());
        return;
    }
    m_listener = std::move(placeholder);
}

bool CServer::InCradle() const
{
    // The file system is asked on each call, so creating or deleting the file takes effect at the
    // next check in Run, Serve or StayAway.
    return m_cradleFile.empty() || ::GetFileAttributesW(m_cradleFile.c_str()) != INVALID_FILE_ATTRIBUTES;
}
