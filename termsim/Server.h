#pragma once
#include "FrameChannel.h"
#include "Terminal.h"
#include "Transcript.h"
#include "WinsockSession.h"

#include <atomic>
#include <deque>
#include <functional>
#include <string>

// Listens on one TCP address and serves one connection at a time until told to stop.
class CServer {
public:
    // port "0" picks a free port.
    bool Listen(const std::string& host, const std::string& port, std::string& error);
    unsigned short Port() const { return m_port; }

    // Each response goes replyDelayMs after its request came, later requests being
    // read and handled meanwhile: a terminal behind a link with latency.
    void SetReplyDelay(unsigned long replyDelayMs) { m_replyDelayMs = replyDelayMs; }
    // The terminal is in its cradle only while this file exists (empty: always): away it
    // takes no connection, and a link in progress is cut as it goes.
    void SetCradleFile(std::wstring path) { m_cradleFile = std::move(path); }

    // False when it stopped because it could not listen any more.
    bool Run(CTerminal& terminal, CTranscript& transcript, unsigned long dropAfterFrames,
             const std::atomic<bool>& stop);

private:
    struct Pending {
        ULONGLONG due;
        LinkFrame response;
        bool compressAfter;  // the link is compressed from the next frame on (version 3)
    };

    void Serve(CScopedSocket connection, CTerminal& terminal, CTranscript& transcript, unsigned long dropAfterFrames,
               const std::atomic<bool>& stop);
    // Sends the responses whose time has come, or all of them, in one write (two when
    // the link switches to compression among them).
    void SendDue(CFrameChannel& channel, std::deque<Pending>& pending, CTranscript& transcript, bool all);
    // A restarting terminal refuses connections: the port stays bound but does not
    // listen for restartMs. Without a listener afterwards it cannot go on.
    void Restart(unsigned long restartMs, const std::atomic<bool>& stop);
    // The port stays bound but does not listen until back() or stop.
    void StayAway(const std::function<bool()>& back, const std::atomic<bool>& stop);
    bool InCradle() const;

    CWinsockSession m_winsock;
    CScopedSocket m_listener;
    sockaddr_storage m_address{};  // where it listens, with the port picked
    int m_addressSize = 0;
    unsigned short m_port = 0;
    unsigned long m_replyDelayMs = 0;
    std::wstring m_cradleFile;
};
