#pragma once
#include <winsock2.h>

// Winsock stays started while one of these lives (Winsock counts the starts itself).
class WinsockSession {
public:
    WinsockSession()
    {
        WSADATA data;
        m_started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~WinsockSession()
    {
        if (m_started)
            ::WSACleanup();
    }
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;

    bool Started() const { return m_started; }

private:
    bool m_started = false;
};

// Owns one socket.
class ScopedSocket {
public:
    ScopedSocket() = default;
    explicit ScopedSocket(SOCKET socket) : m_socket(socket) {}
    ~ScopedSocket() { Reset(); }
    ScopedSocket(ScopedSocket&& other) noexcept : m_socket(other.Release()) {}
    ScopedSocket& operator=(ScopedSocket&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }

    SOCKET Get() const { return m_socket; }
    bool Valid() const { return m_socket != INVALID_SOCKET; }
    SOCKET Release()
    {
        const SOCKET socket = m_socket;
        m_socket = INVALID_SOCKET;
        return socket;
    }
    void Reset(SOCKET socket = INVALID_SOCKET)
    {
        if (m_socket != INVALID_SOCKET)
            ::closesocket(m_socket);
        m_socket = socket;
    }

private:
    SOCKET m_socket = INVALID_SOCKET;
};

enum class SocketWait { Ready, Timeout, Failed };

// Waits until the socket can be read (or written, which also ends a connect).
SocketWait WaitForSocket(SOCKET socket, bool forWriting, unsigned long timeoutMs);
