#pragma once
#include "LinkTransport.h"
#include "WinsockSession.h"

#include <memory>
#include <string>
#include <vector>

// The link over a TCP connection; the socket is non-blocking and every wait is bounded.
class TcpTransport : public LinkTransport {
public:
    // Connects as a client; nothing when no connection is made within the time limit.
    static std::unique_ptr<TcpTransport> Connect(const std::string& host, const std::string& port,
                                                 unsigned long timeoutMs);

    // Takes over a connected socket (the terminal simulator accepts its connections).
    explicit TcpTransport(ScopedSocket socket);

    ReadResult Read(std::string& received, unsigned long timeoutMs) override;
    bool Write(const std::string& bytes, unsigned long timeoutMs) override;

private:
    // What has arrived, without waiting: Timeout when nothing has.
    ReadResult ReadArrived(std::string& received);
    WinsockSession m_winsock;
    ScopedSocket m_socket;
    std::vector<char> m_buffer;
};
