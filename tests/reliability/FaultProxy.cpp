/*
 * Runs a loopback relay whose callbacks pass lines between the PC and the terminal, spoiling the
 * answer at one counted request. The PC-to-terminal direction records and counts requests and
 * queues one action per expected answer; the other direction takes these actions off the queue in
 * order and applies them to the answers. Both directions share the link's state: the queue is
 * guarded by the proxy's mutex, and two atomic flags tell when either side begins to compress.
 * Those flags must be set before the first compressed byte is read.
 */
#include "FaultProxy.h"

#include "RawDeflate.h"

#include <algorithm>
#include <cstdlib>

namespace reliability {
namespace {

// A safety net: the longest run of the matrix ends well within it.
constexpr std::chrono::minutes kLifetime{10};

// One byte more than a frame may hold before its LF.
constexpr std::size_t kOversizeBytes = 65537;

// Indexed by the value of Fault, so the order here must follow the enum.
const char* const kFaultNames[] = {"none",      "drop",   "refuse",   "garbage",   "oversize",
                                   "wrong SEQ", "silent", "bit flip", "cut stream"};

// Reads LF-ended lines from one end of a link, the LF removed; false at its end or at
// the end of its DEFLATE stream. Once `compressed` is set, the bytes after the lines
// read so far are inflated.
class LineSocket {
public:
    LineSocket(testing_support::RelayLink& link, bool fromPc, const std::atomic<bool>& compressed)
        : m_link(link), m_fromPc(fromPc), m_compressed(compressed)
    {
    }
    bool ReadLine(std::string& line)
    {
        for (;;) {
            // Must come before the search for LF: bytes left behind the line that turned
            // compression on are already DEFLATE data, and a chance LF among them would be taken
            // for a line end.
            SwitchWhenCompressed();
            const std::size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return true;
            }
            if (m_inflater) {
                const CRawInflater::Result result = m_inflater->Inflate(m_buffer, 64 * 1024);
                if (result == CRawInflater::Result::Broken)
                    return false;
                if (result == CRawInflater::Result::Data)
                    continue;
            }
            char chunk[4096];
            const int count = m_link.Receive(m_fromPc, chunk, sizeof(chunk));
            if (count <= 0)
                return false;
            // Receive may have been waiting when the other direction set the flag, so it is
            // checked again before the new chunk is filed as plain or compressed.
            SwitchWhenCompressed();
            if (m_inflater)
                m_inflater->Append(chunk, static_cast<std::size_t>(count));
            else
                m_buffer.append(chunk, static_cast<std::size_t>(count));
        }
    }

private:
    void SwitchWhenCompressed()
    {
        if (!m_compressed || m_inflater)
            return;
        m_inflater = std::make_unique<CRawInflater>();
        m_inflater->Append(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
    }

    testing_support::RelayLink& m_link;
    const bool m_fromPc;
    const std::atomic<bool>& m_compressed;
    std::unique_ptr<CRawInflater> m_inflater;
    // Unread text: bytes as received before the switch, inflated output after it.
    std::string m_buffer;
};

// Writes to one end of a link, through a DEFLATE stream once the link is compressed.
class FrameWriter {
public:
    FrameWriter(testing_support::RelayLink& link, bool toPc) : m_link(link), m_toPc(toPc) {}
    // Takes effect from the next Encode; what was encoded earlier has gone out plain.
    void Compress() { m_deflater = std::make_unique<CRawDeflater>(); }
    // The bytes as they go on the wire.
    std::string Encode(const std::string& lines)
    {
        if (!m_deflater)
            return lines;
        std::string bytes;
        // The deflater keeps its state from frame to frame, so encoded bytes must be sent in the
        // order they were encoded.
        m_deflater->Compress(lines, bytes);
        return bytes;
    }
    bool SendBytes(const std::string& bytes) { return m_link.Send(m_toPc, bytes.data(), bytes.size()); }
    bool Send(const std::string& lines) { return SendBytes(Encode(lines)); }

private:
    testing_support::RelayLink& m_link;
    const bool m_toPc;
    std::unique_ptr<CRawDeflater> m_deflater;
};

// "SEQ VERB[ PAYLOAD]" split after the SEQ.
void SplitSeq(const std::string& line, unsigned long& seq, std::string& rest)
{
    // "12 CMD 021" gives 12 and "CMD 021". Without a space the whole line is read as the SEQ and
    // the rest is empty; text that is no number gives SEQ 0.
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
    // Created in the body, once all the other members exist, because the callback uses them
    // through `this`.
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

FaultProxy::LinkState& FaultProxy::State(const testing_support::RelayLink& link)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Whichever direction comes first creates the entry. The reference outlives the lock because a
    // std::map does not move its elements on insertion.
    return m_links[&link];
}

void FaultProxy::FromPc(testing_support::RelayLink& link)
{
    LinkState& state = State(link);
    LineSocket pc(link, true, state.pcCompresses);
    FrameWriter terminal(link, false);
    bool compressing = false;
    for (std::string line; pc.ReadLine(line);) {
        // The line just read was the first the PC compressed, so the terminal gets compressed data
        // from this same line on.
        if (!compressing && state.pcCompresses) {
            terminal.Compress();
            compressing = true;
        }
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
            // Positions count from 1 and run on across links; BYE takes no number. With position
            // 3, the requests PING, CMD, BYE, CMD put the fault on the last one.
            if (answered && ++m_counted == m_position)
                action = m_fault;
            if (action == Fault::Silent)
                m_silent = true;
            // The request stays recorded and counted but goes no further, on this link or another.
            if (m_silent)
                continue;
            if (action == Fault::Refuse)
                // The terminal's PING answer keeps the answers in order; the PC gets NO.
                forward = std::to_string(seq) + " PING";
            else
                m_forwarded.push_back(request);
            // Queued before the request is sent, so that its answer cannot arrive ahead of its
            // action. An entry for BYE would shift every later answer on the link to the wrong
            // action.
            if (answered)
                state.pending.push_back(action);
            cut = action == Fault::Drop;
        }
        // Sent outside the lock, so a slow send does not hold up the other direction. For Drop the
        // request goes out first and the link is cut after it.
        if (!terminal.Send(forward + "\n") || cut)
            break;
    }
    link.Cut();
}

void FaultProxy::FromTerminal(testing_support::RelayLink& link)
{
    LinkState& state = State(link);
    LineSocket terminal(link, false, state.terminalCompresses);
    FrameWriter pc(link, true);
    for (std::string line; terminal.ReadLine(line);) {
        unsigned long seq = 0;
        std::string answer;
        SplitSeq(line, seq, answer);
        const bool switches = !state.terminalCompresses && answer == "PONG 3";
        // Set before the next ReadLine, which then hands whatever followed this line to the
        // inflater.
        if (switches)
            state.terminalCompresses = true;
        Fault action = Fault::None;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_silent)
                continue;
            if (!state.pending.empty()) {
                action = state.pending.front();
                state.pending.pop_front();
            }
        }
        // The answer is replaced while still text, so on a compressed link the false frame travels
        // inside a valid stream. For WrongSeq, an answer to SEQ 7 leaves as 8.
        switch (action) {
        case Fault::Drop: link.Cut(); return;
        case Fault::Refuse: line = std::to_string(seq) + " NO refused by the fault proxy"; break;
        case Fault::Garbage: line = "?? \xFF not a frame"; break;
        case Fault::Oversize: line = std::to_string(seq) + " LINE " + std::string(kOversizeBytes, 'x'); break;
        case Fault::WrongSeq: line = std::to_string(seq + 1) + " " + answer; break;
        default: break;
        }
        std::string bytes = pc.Encode(line + "\n");
        // A DEFLATE block starts with a final-block bit and two type bits. 0x06 sets both type
        // bits, giving the reserved type 3: a first byte of 0x02 (fixed codes) becomes 0x06.
        if (action == Fault::FlippedBit)
            bytes[0] = static_cast<char>(bytes[0] | 0x06);
        if (action == Fault::CutStream) {
            // Half of the answer's compressed data, without the closing sync-flush marker
            // (00 00 FF FF): too little to carry the whole frame, however short.
            const std::size_t data = bytes.size() > 4 ? bytes.size() - 4 : bytes.size();
            // With 30 encoded bytes, 26 are data and 13 are sent; at least one byte goes out.
            pc.SendBytes(bytes.substr(0, std::max<std::size_t>(1, data / 2)));
            link.Cut();
            return;
        }
        // The PC compresses from the PONG 3 it reads: set before it can answer.
        if (switches)
            state.pcCompresses = true;
        if (!pc.SendBytes(bytes))
            break;
        // Comes after the send, as PONG 3 itself must reach the PC uncompressed.
        if (switches)
            pc.Compress();
    }
    // Ends the link for the other direction too, whose loop stops once its receive or send fails.
    link.Cut();
}

}  // namespace reliability
