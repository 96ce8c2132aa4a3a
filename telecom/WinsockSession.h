#pragma once
#include <winsock2.h>
#include <windows.h>

// Winsock stays started while one of these lives (Winsock counts the starts itself).
// Starts and cleanups never overlap: the fleet's threads open and close links at once,
// and under Wine a cleanup that overlaps another thread's start can bring the count to
// zero, which closes every socket of the process (another row's link among them).
class CWinsockSession {
public:
    CWinsockSession()
    {
        WSADATA data;
        ::AcquireSRWLockExclusive(&s_lock);
        m_started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
        ::ReleaseSRWLockExclusive(&s_lock);
    }
    ~CWinsockSession()
    {
        if (!m_started)
            return;
        ::AcquireSRWLockExclusive(&s_lock);
        ::WSACleanup();
        ::ReleaseSRWLockExclusive(&s_lock);
    }
    CWinsockSession(const CWinsockSession&) = delete;
    CWinsockSession& operator=(const CWinsockSession&) = delete;

    bool Started() const { return m_started; }

private:
    static inline SRWLOCK s_lock = SRWLOCK_INIT;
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
