#pragma once
#include "LinkSession.h"
#include "TcpTransport.h"
#include "TermSim.h"

#include <string>

namespace testing_support {

// The PC end of one link to the simulator, request by request; each call gives the
// response as "VERB[ payload]", or "none" when nothing came in time. The first PONG 3
// makes the link compressed, as version 3 wants.
class LinkClient {
public:
    explicit LinkClient(const TermSim& terminal, unsigned long connectTimeoutMs = 5000)
        : m_session(CTcpTransport::Connect("127.0.0.1", std::to_string(terminal.Port()), connectTimeoutMs))
    {
    }

    std::string Ask(const std::string& verb, const std::string& payload = std::string(),
                    unsigned long timeoutMs = 5000)
    {
        LinkFrame response;
        if (!m_session.Request(verb, payload, timeoutMs, response))
            return "none";
        if (!m_compressed && response.verb == "PONG" && OfferedVersion(response.payload) >= 3)
            m_compressed = m_session.StartCompression(timeoutMs);
        return response.payload.empty() ? response.verb : response.verb + " " + response.payload;
    }

    bool IsOpen() const { return m_session.IsOpen(); }
    void Close() { m_session.Close(); }

private:
    CLinkSession m_session;
    bool m_compressed = false;
};

}  // namespace testing_support
