/*
 * Carries the link over a TCP socket in non-blocking mode. Connect looks up the host, tries its
 * addresses in turn and hands the first connected socket to a new transport. Reading and writing
 * follow one pattern: the socket call is made first, and only when it would block is there a wait
 * within the time limit.
 */
#include "TcpTransport.h"

#include "Deadline.h"
#include "util/Handle.h"

#include <ws2tcpip.h>

namespace {

// A whole window of answers in one call where it has come.
constexpr std::size_t kReadBytes = 64 * 1024;

struct AddressListTraits {
    using Value = addrinfo*;
    static addrinfo* Invalid() { return nullptr; }
    static void Close(addrinfo* list) { ::freeaddrinfo(list); }
};
using CAddressList = util::CUniqueHandle<AddressListTraits>;

bool SetNonBlocking(SOCKET socket)
{
    u_long nonBlocking = 1;
    return ::ioctlsocket(socket, FIONBIO, &nonBlocking) == 0;
}

CScopedSocket ConnectTo(const addrinfo& address, unsigned long timeoutMs)
{
    CScopedSocket socket(::socket(address.ai_family, address.ai_socktype, address.ai_protocol));
    // The mode is set before connect, which would otherwise block for as long as the system likes,
    // whatever the time limit.
    if (!socket.Valid() || !SetNonBlocking(socket.Get()))
        return CScopedSocket();
    if (::connect(socket.Get(), address.ai_addr, static_cast<int>(address.ai_addrlen)) != 0) {
        if (::WSAGetLastError() != WSAEWOULDBLOCK ||
            WaitForSocket(socket.Get(), true, timeoutMs) != SocketWait::Ready)
            return CScopedSocket();
        int error = 0;
        int size = sizeof(error);
        // The end of the wait does not prove a connection: SO_ERROR holds the error of a failed
        // attempt, or 0.
        if (::getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0 ||
            error != 0)
            return CScopedSocket();
    }
    return socket;
}

}  // namespace

std::unique_ptr<CTcpTransport> CTcpTransport::Connect(const std::string& host, const std::string& port,
                                                    unsigned long timeoutMs)
{
    CWinsockSession winsock;
    if (!winsock.Started())
        return nullptr;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    CAddressList addresses;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, addresses.Receive()) != 0)
        return nullptr;
    // The time limit counts from here, after the name lookup, and the addresses share it: of 5000
    // ms, a first attempt that takes 3000 leaves 2000 for the next.
    const CDeadline deadline(timeoutMs);
    for (const addrinfo* address = addresses.Get(); address; address = address->ai_next) {
        CScopedSocket socket = ConnectTo(*address, deadline.RemainingMs());
        if (socket.Valid())
            return std::make_unique<CTcpTransport>(std::move(socket));
    }
    return nullptr;
}

CTcpTransport::CTcpTransport(CScopedSocket socket) : m_socket(std::move(socket)), m_buffer(kReadBytes)
{
    // Repeats what ConnectTo did, but Read and Write depend on it for a socket from elsewhere too.
    SetNonBlocking(m_socket.Get());
    // Frames are short and someone waits for each: send them at once, on both ends.
    // Held back for an ACK, a terminal's answers would stall a window for a delayed ACK.
    BOOL noDelay = TRUE;
    ::setsockopt(m_socket.Get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
                 sizeof(noDelay));
}

ILinkTransport::ReadResult CTcpTransport::Read(std::string& received, unsigned long timeoutMs)
{
    // Answers sent ahead are mostly there already: try before waiting, a wait costs more.
    const ReadResult result = ReadArrived(received);
    if (result != ReadResult::Timeout)
        return result;
    switch (WaitForSocket(m_socket.Get(), false, timeoutMs)) {
    // This second try may still find nothing and then gives Timeout; it does not wait again.
    case SocketWait::Ready: return ReadArrived(received);
    case SocketWait::Timeout: return ReadResult::Timeout;
    case SocketWait::Failed: return ReadResult::Broken;
    }
    return ReadResult::Broken;
}

ILinkTransport::ReadResult CTcpTransport::ReadArrived(std::string& received)
{
    const int count = ::recv(m_socket.Get(), m_buffer.data(), static_cast<int>(m_buffer.size()), 0);
    if (count > 0) {
        received.append(m_buffer.data(), count);
        return ReadResult::Data;
    }
    // Nothing there yet is not an error; Read takes this Timeout as its sign to wait.
    if (count < 0 && ::WSAGetLastError() == WSAEWOULDBLOCK)
        return ReadResult::Timeout;
    // A count of 0, the other end having closed its side, also ends up here.
    return ReadResult::Broken;
}

bool CTcpTransport::Write(const std::string& bytes, unsigned long timeoutMs)
{
    const CDeadline deadline(timeoutMs);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const int count = ::send(m_socket.Get(), bytes.data() + written, static_cast<int>(bytes.size() - written), 0);
        if (count > 0) {
            // send may take only a part: when it takes 600 of 1000 bytes, the next round offers
            // the other 400.
            written += count;
            continue;
        }
        // The send buffer is full. Each wait gets only what is left of the one limit, so many
        // small parts cannot stretch it.
        if (::WSAGetLastError() != WSAEWOULDBLOCK ||
            WaitForSocket(m_socket.Get(), true, deadline.RemainingMs()) != SocketWait::Ready)
            return false;
    }
    return true;
}
