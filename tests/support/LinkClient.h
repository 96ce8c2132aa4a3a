#pragma once
#include "LinkSession.h"
#include "TcpTransport.h"
#include "TermSim.h"

#include <string>

namespace testing_support {

// The PC end of one link to the simulator, request by request; each call gives the
// response as "VERB[ payload]", or "none" when nothing came in time.
class LinkClient {
public:
    explicit LinkClient(const TermSim& terminal, unsigned long connectTimeoutMs = 5000)
        : m_session(TcpTransport::Connect("127.0.0.1", std::to_string(terminal.Port()), connectTimeoutMs))
    {
    }

    std::string Ask(const std::string& verb, const std::string& payload = std::string(),
                    unsigned long timeoutMs = 5000)
    {
        LinkFrame response;
        if (!m_session.Request(verb, payload, timeoutMs, response))
            return "none";
        return response.payload.empty() ? response.verb : response.verb + " " + response.payload;
    }

    bool IsOpen() const { return m_session.IsOpen(); }
    void Close() { m_session.Close(); }

private:
    LinkSession m_session;
};

}  // namespace testing_support
