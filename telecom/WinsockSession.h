#pragma once
#include <winsock2.h>

// Winsock stays started while one of these lives (Winsock counts the starts itself).
class CWinsockSession {
public:
    CWinsockSession()
    {
        WSADATA data;
        m_started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~CWinsockSession()
    {
        if (m_started)
            ::WSACleanup();
    }
    CWinsockSession(const CWinsockSession&) = delete;
    CWinsockSession& operator=(const CWinsockSession&) = delete;

    bool Started() const { return m_started; }

private:
    bool m_started = false;
};

// Owns one socket.
class CScopedSocket {
public:
    CScopedSocket() = default;
    explicit CScopedSocket(SOCKET socket) : m_socket(socket) {}
    ~CScopedSocket() { Reset(); }
    CScopedSocket(CScopedSocket&& other) noexcept : m_socket(other.Release()) {}
    CScopedSocket& operator=(CScopedSocket&& other) noexcept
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
