#pragma once
#include "LoopbackRelay.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace reliability {

// What goes wrong at the chosen request.
enum class Fault {
    None,
    Drop,      // the request reaches the terminal, then the link is cut without an answer
    Refuse,    // the terminal answers NO and does nothing
    Garbage,   // the answer is a line that is no frame
    Oversize,  // the answer is longer than a frame may be
    WrongSeq,  // the answer carries the SEQ of a request not yet made
    Silent,    // from this request on the terminal never answers again
    // Garbage inside the compressed stream of a version 3 link:
    FlippedBit,  // one bit of the answer's first byte flipped: its block becomes of the reserved type
    CutStream,   // half of the answer's bytes, then the link is cut
};

const char* FaultName(Fault fault);

// Stands between telecom.dll and the terminal simulator on loopback and passes frames
// both ways (on a version 3 link it inflates what it reads and deflates what it passes
// on, so its faults are frames inside the compressed stream or bytes of it), counting
// the requests that expect an answer (every one but BYE) over all connections of a run; at the request numbered `position` it plays the fault.
// Answers come in request order, so each answer is matched to the oldest open request.
class FaultProxy {
public:
    FaultProxy(unsigned short terminalPort, Fault fault, std::size_t position);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    unsigned short Port() const { return m_relay->Port(); }
    // Every request the PC sent, without SEQ: "PING", "CMD 021", "BYE", ...
    std::vector<std::string> Requests() const;
    // Requests that reached the terminal (a refused one does not).
    std::vector<std::string> Forwarded() const;
    // Requests that expect an answer, the positions a fault can take.
    std::size_t Positions() const;

private:
    // What the two directions of one link share. `pending` holds, for every request
    // passed on and not yet answered, what to do with its answer.
    struct LinkState {
        std::deque<Fault> pending;
        // Version 3: the terminal compresses after its first PONG 3, the PC once it has it.
        std::atomic<bool> terminalCompresses{false};
        std::atomic<bool> pcCompresses{false};
    };
    LinkState& State(const testing_support::RelayLink& link);
    void FromPc(testing_support::RelayLink& link);
    void FromTerminal(testing_support::RelayLink& link);

    const Fault m_fault;
    const std::size_t m_position;
    bool m_silent = false;
    std::size_t m_counted = 0;
    std::vector<std::string> m_requests;
    std::vector<std::string> m_forwarded;
    std::map<const testing_support::RelayLink*, LinkState> m_links;
    mutable std::mutex m_mutex;
    // Last: it stops, its pumps ended, before the state they use goes.
    std::unique_ptr<testing_support::LoopbackRelay> m_relay;
};

}  // namespace reliability
