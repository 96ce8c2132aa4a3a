#include "FaultProxy.h"

#include <cstdlib>

namespace reliability {
namespace {

// A safety net: the longest run of the matrix ends well within it.
constexpr std::chrono::minutes kLifetime{10};

// One byte more than a frame may hold before its LF.
constexpr std::size_t kOversizeBytes = 65537;

const char* const kFaultNames[] = {"none", "drop", "refuse", "garbage", "oversize", "wrong SEQ", "silent"};

// Reads LF-ended lines from one end of a link, the LF removed; false at its end.
class LineSocket {
public:
    LineSocket(testing_support::RelayLink& link, bool fromPc) : m_link(link), m_fromPc(fromPc) {}
    bool ReadLine(std::string& line)
    {
        for (;;) {
            const std::size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return true;
            }
            char chunk[4096];
            const int count = m_link.Receive(m_fromPc, chunk, sizeof(chunk));
            if (count <= 0)
                return false;
            m_buffer.append(chunk, static_cast<std::size_t>(count));
        }
    }

private:
    testing_support::RelayLink& m_link;
    const bool m_fromPc;
    std::string m_buffer;
};

// "SEQ VERB[ PAYLOAD]" split after the SEQ.
void SplitSeq(const std::string& line, unsigned long& seq, std::string& rest)
{
    const std::size_t space = line.find(' ');
    seq = std::strtoul(line.substr(0, space).c_str(), nullptr, 10);
    rest = space == std::string::npos ? std::string() : line.substr(space + 1);
}

}  // namespace

const char* FaultName(Fault fault)
{
    return kFaultNames[static_cast<int>(fault)];
}

FaultProxy::FaultProxy(unsigned short terminalPort, Fault fault, std::size_t position)
    : m_fault(fault), m_position(position)
{
    m_relay = std::make_unique<testing_support::LoopbackRelay>(
        terminalPort, kLifetime, [this](testing_support::RelayLink& link, bool fromPc) {
            if (fromPc)
                FromPc(link);
            else
                FromTerminal(link);
        });
}

FaultProxy::~FaultProxy()
{
    m_relay->Stop();
}

std::vector<std::string> FaultProxy::Requests() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::vector<std::string> FaultProxy::Forwarded() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_forwarded;
}

std::size_t FaultProxy::Positions() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_counted;
}

void FaultProxy::FromPc(testing_support::RelayLink& link)
{
    LineSocket pc(link, true);
    for (std::string line; pc.ReadLine(line);) {
        unsigned long seq = 0;
        std::string request;
        SplitSeq(line, seq, request);
        std::string forward = line;
        Fault action = Fault::None;
        bool cut = false;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(request);
            const bool answered = request != "BYE";
            if (answered && ++m_counted == m_position)
                action = m_fault;
            if (action == Fault::Silent)
                m_silent = true;
            if (m_silent)
                continue;
            if (action == Fault::Refuse)
                // The terminal's PING answer keeps the answers in order; the PC gets NO.
                forward = std::to_string(seq) + " PING";
            else
                m_forwarded.push_back(request);
            if (answered)
                m_pending[&link].push_back(action);
            cut = action == Fault::Drop;
        }
        forward += '\n';
        if (!link.Send(false, forward.data(), forward.size()) || cut)
            break;
    }
    link.Cut();
}

void FaultProxy::FromTerminal(testing_support::RelayLink& link)
{
    LineSocket terminal(link, false);
    for (std::string line; terminal.ReadLine(line);) {
        unsigned long seq = 0;
        std::string answer;
        SplitSeq(line, seq, answer);
        Fault action = Fault::None;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_silent)
                continue;
            std::deque<Fault>& pending = m_pending[&link];
            if (!pending.empty()) {
                action = pending.front();
                pending.pop_front();
            }
        }
        switch (action) {
        case Fault::Drop: link.Cut(); return;
        case Fault::Refuse: line = std::to_string(seq) + " NO refused by the fault proxy"; break;
        case Fault::Garbage: line = "?? \xFF not a frame"; break;
        case Fault::Oversize: line = std::to_string(seq) + " LINE " + std::string(kOversizeBytes, 'x'); break;
        case Fault::WrongSeq: line = std::to_string(seq + 1) + " " + answer; break;
        default: break;
        }
        line += '\n';
        if (!link.Send(true, line.data(), line.size()))
            break;
    }
    link.Cut();
}

}  // namespace reliability
