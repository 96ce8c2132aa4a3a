#pragma once
#include "LinkSession.h"

#include <deque>
#include <memory>
#include <string>

// The component's calls on one link. The first PING offers the highest protocol
// version; on a link of version 2 or 3 data strings and reply requests are sent ahead
// in a window, and the first failure among their responses is kept: every later call
// fails and sends nothing. On a version 1 link every call waits for its own response.
// Version 3 is version 2 compressed, from the PONG that agreed on it.
class CTelecomLink {
public:
    static constexpr std::size_t kWindow = 128;

    // offer: the highest version the first PING offers (1: it offers nothing).
    explicit CTelecomLink(std::unique_ptr<ILinkTransport> transport, int offer = kHighestProtocolVersion)
        : m_session(std::move(transport)), m_offer(offer)
    {
    }

    // 1 until a PONG agreed on more.
    int Version() const { return m_version; }

    bool WaitReady(unsigned long timeoutMs);
    bool Command(const std::string& text);
    bool Data(const std::string& text);
    bool EndData();
    // The next reply line; false with no text on failure.
    bool Receive(std::string& text);
    // Reads what is outstanding (unless a failure is kept), then BYE.
    void Close();

private:
    // A request that waits for its own response, after every outstanding one.
    bool Ask(const char* verb, const std::string& payload, unsigned long timeoutMs, const char* expected,
             LinkFrame& response);
    bool ReadAll();
    bool ReadOldest();
    // Takes a reply line out of the response.
    bool Take(const std::string& requestVerb, LinkFrame& response);
    // Sends reply requests for the lines the terminal said are queued.
    void RequestAhead();

    CLinkSession m_session;
    const int m_offer;
    int m_version = 1;
    bool m_offered = false;  // the first PING went out
    bool m_agreed = false;   // its PONG came
    bool m_failed = false;
    LinkFrame m_response;               // each response read in turn, its blocks reused
    std::deque<std::string> m_replies;  // read ahead, not handed out yet
    std::size_t m_queued = 0;           // lines queued on the terminal after the last reply read
};
