#pragma once
#include "LinkTransport.h"
#include "WinsockSession.h"

#include <memory>
#include <string>
#include <vector>

// The link over a TCP connection; the socket is non-blocking and every wait is bounded.
class CTcpTransport : public ILinkTransport {
public:
    // Connects as a client; nothing when no connection is made within the time limit.
    static std::unique_ptr<CTcpTransport> Connect(const std::string& host, const std::string& port,
                                                 unsigned long timeoutMs);

    // Takes over a connected socket (the terminal simulator accepts its connections).
    explicit CTcpTransport(CScopedSocket socket);

    ReadResult Read(std::string& received, unsigned long timeoutMs) override;
    bool Write(const std::string& bytes, unsigned long timeoutMs) override;

private:
    // What has arrived, without waiting: Timeout when nothing has.
    ReadResult ReadArrived(std::string& received);
    CWinsockSession m_winsock;
    CScopedSocket m_socket;
    std::vector<char> m_buffer;
};
