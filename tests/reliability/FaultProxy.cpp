#include "FaultProxy.h"

#include "RawDeflate.h"

#include <ws2tcpip.h>

#include <atomic>
#include <deque>
#include <memory>

namespace reliability {
namespace {

// One byte more than a frame may hold before its LF.
constexpr std::size_t kOversizeBytes = 65537;

const char* const kFaultNames[] = {"none",      "drop",   "refuse",      "garbage",   "oversize",
                                   "wrong SEQ", "silent", "bit flip",    "cut stream"};

bool SendAll(SOCKET socket, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const int count = ::send(socket, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (count <= 0)
            return false;
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

// Reads LF-ended lines from a socket, the LF removed; false at the end of the link or
// of its DEFLATE stream. Once `compressed` is set, the bytes after the lines read so far
// are inflated.
class LineSocket {
public:
    LineSocket(SOCKET socket, const std::atomic<bool>& compressed) : m_socket(socket), m_compressed(compressed) {}
    bool ReadLine(std::string& line)
    {
        for (;;) {
            SwitchWhenCompressed();
            const std::size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return true;
            }
            if (m_inflater) {
                const RawInflater::Result result = m_inflater->Inflate(m_buffer, 64 * 1024);
                if (result == RawInflater::Result::Broken)
                    return false;
                if (result == RawInflater::Result::Data)
                    continue;
            }
            char chunk[4096];
            const int count = ::recv(m_socket, chunk, sizeof(chunk), 0);
            if (count <= 0)
                return false;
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
        m_inflater = std::make_unique<RawInflater>();
        m_inflater->Append(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
    }

    SOCKET m_socket;
    const std::atomic<bool>& m_compressed;
    std::unique_ptr<RawInflater> m_inflater;
    std::string m_buffer;
};

// Writes to one end of the link, through a DEFLATE stream once the link is compressed.
class FrameWriter {
public:
    explicit FrameWriter(SOCKET socket) : m_socket(socket) {}
    void Compress() { m_deflater = std::make_unique<RawDeflater>(); }
    // The bytes as they go on the wire.
    std::string Encode(const std::string& lines)
    {
        std::string bytes;
        if (!m_deflater)
            return lines;
        m_deflater->Compress(lines, bytes);
        return bytes;
    }
    bool Send(const std::string& lines) { return SendAll(m_socket, Encode(lines)); }

private:
    SOCKET m_socket;
    std::unique_ptr<RawDeflater> m_deflater;
};

// "SEQ VERB[ PAYLOAD]" split after the SEQ.
void SplitSeq(const std::string& line, unsigned long& seq, std::string& rest)
{
    const std::size_t space = line.find(' ');
    seq = std::strtoul(line.substr(0, space).c_str(), nullptr, 10);
    rest = space == std::string::npos ? std::string() : line.substr(space + 1);
}

SOCKET ConnectLoopback(unsigned short port)
{
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(port);
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::closesocket(socket);
        return INVALID_SOCKET;
    }
    const BOOL noDelay = TRUE;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
    return socket;
}

}  // namespace

const char* FaultName(Fault fault)
{
    return kFaultNames[static_cast<int>(fault)];
}

SOCKET ListenOnLoopback(unsigned short& port)
{
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::closesocket(listener);
        return INVALID_SOCKET;
    }
    port = ::ntohs(address.sin_port);
    return listener;
}

// One connection of the PC and its link to the terminal. `pending` holds, for every
// request passed on and not yet answered, what to do with its answer.
struct FaultProxy::Link {
    SOCKET pc = INVALID_SOCKET;
    SOCKET terminal = INVALID_SOCKET;
    std::deque<Fault> pending;
    // Version 3: the terminal compresses after its first PONG 3, the PC once it has it.
    std::atomic<bool> terminalCompresses{false};
    std::atomic<bool> pcCompresses{false};
    std::thread fromPc;
    std::thread fromTerminal;

    void Cut()
    {
        ::shutdown(pc, SD_BOTH);
        ::shutdown(terminal, SD_BOTH);
    }
};

FaultProxy::FaultProxy(unsigned short terminalPort, Fault fault, std::size_t position)
    : m_terminalPort(terminalPort), m_fault(fault), m_position(position)
{
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    m_listener = ListenOnLoopback(m_port);
    if (m_listener == INVALID_SOCKET)
        return;
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

FaultProxy::~FaultProxy()
{
    ::closesocket(m_listener);
    if (m_acceptor.joinable())
        m_acceptor.join();
    for (Link* link : m_links) {
        link->Cut();
        link->fromPc.join();
        link->fromTerminal.join();
        ::closesocket(link->pc);
        ::closesocket(link->terminal);
        delete link;
    }
    ::WSACleanup();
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

void FaultProxy::AcceptLoop()
{
    for (;;) {
        const SOCKET pc = ::accept(m_listener, nullptr, nullptr);
        if (pc == INVALID_SOCKET)
            return;
        const BOOL noDelay = TRUE;
        ::setsockopt(pc, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay));
        Link* link = new Link;
        link->pc = pc;
        // A terminal that takes no connection (restarting) looks to the PC like a
        // link that ends at once.
        link->terminal = ConnectLoopback(m_terminalPort);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_links.push_back(link);
        }
        if (link->terminal == INVALID_SOCKET)
            link->Cut();
        link->fromPc = std::thread([this, link] { FromPc(*link); });
        link->fromTerminal = std::thread([this, link] { FromTerminal(*link); });
    }
}

void FaultProxy::FromPc(Link& link)
{
    LineSocket pc(link.pc, link.pcCompresses);
    FrameWriter terminal(link.terminal);
    bool compressing = false;
    for (std::string line; pc.ReadLine(line);) {
        if (!compressing && link.pcCompresses) {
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
                link.pending.push_back(action);
            cut = action == Fault::Drop;
        }
        if (!terminal.Send(forward + "\n") || cut)
            break;
    }
    link.Cut();
}

void FaultProxy::FromTerminal(Link& link)
{
    LineSocket terminal(link.terminal, link.terminalCompresses);
    FrameWriter pc(link.pc);
    for (std::string line; terminal.ReadLine(line);) {
        unsigned long seq = 0;
        std::string answer;
        SplitSeq(line, seq, answer);
        const bool switches = !link.terminalCompresses && answer == "PONG 3";
        if (switches)
            link.terminalCompresses = true;
        Fault action = Fault::None;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_silent)
                continue;
            if (!link.pending.empty()) {
                action = link.pending.front();
                link.pending.pop_front();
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
        std::string bytes = pc.Encode(line + "\n");
        if (action == Fault::FlippedBit)
            bytes[0] = static_cast<char>(bytes[0] | 0x06);
        if (action == Fault::CutStream) {
            SendAll(link.pc, bytes.substr(0, bytes.size() / 2));
            link.Cut();
            return;
        }
        // The PC compresses from the PONG 3 it reads: set before it can answer.
        if (switches)
            link.pcCompresses = true;
        if (!SendAll(link.pc, bytes))
            break;
        if (switches)
            pc.Compress();
    }
    link.Cut();
}

}  // namespace reliability
