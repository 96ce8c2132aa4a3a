// The link above its frames, as the component drives it: sequence numbers, the window of
// requests sent ahead, MORE and the reply requests it allows, kept failures. The terminal
// end answers every request as the input says: rightly, with NO, late, out of turn, split,
// with garbage or with MORE of any count. Version 3 is version 2 compressed, so the link
// is offered version 2.
#include "telecom/LinkFrame.h"
#include "telecom/LinkTransport.h"
#include "telecom/TelecomLink.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>

namespace {

void CheckAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "check failed at line %d\n", line);
        std::abort();
    }
}
#define Check(condition) CheckAt(condition, __LINE__)

class CInput {
public:
    CInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_position >= m_size; }
    std::uint8_t Next() { return Empty() ? 0 : m_data[m_position++]; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

// What the terminal end has seen and promised, shared with the checks of the calls.
struct TerminalState {
    int version = 1;                 // agreed by the first PONG the PC took
    bool agreed = false;
    bool broken = false;             // Read answered Broken: the link is closed
    bool keptFailure = false;        // a request sent ahead was refused on a version 2 link
    bool unpredictable = false;      // an answer out of turn or garbage: no kept-failure checks
    std::size_t latestQueued = 0;    // the count of the latest MORE the PC read, 0 after LINE
    unsigned long lastSeq = 0;
};

class CFuzzTerminal : public ILinkTransport {
public:
    CFuzzTerminal(CInput& input, TerminalState& state) : m_input(input), m_state(state) {}

    ReadResult Read(std::string& received, unsigned long) override
    {
        Check(!m_state.broken);
        if (!m_rest.empty()) {
            received += m_rest;
            m_rest.clear();
            Delivered();
            return ReadResult::Data;
        }
        if (m_pending.empty() || m_input.Empty()) {
            m_state.broken = true;
            return ReadResult::Broken;
        }
        const Request request = m_pending.front();
        const std::uint8_t choice = m_input.Next();
        switch (choice % 12) {
        case 5:
            if (request.verb == "RECV") {
                const unsigned count = m_input.Next();
                received += Answer(request, "MORE", std::to_string(count) + (count % 2 ? " r" : ""), count);
                break;
            }
            received += Good(request);
            break;
        case 6:
            received += Answer(request, "NO", "refused", 0);
            break;
        case 7:
            // A late answer to an earlier request: dropped, the request still waits.
            if (request.seq > 1) {
                received += std::to_string(request.seq - 1 - m_input.Next() % (request.seq - 1)) + " OK\n";
                return ReadResult::Data;
            }
            received += Good(request);
            break;
        case 8:
            m_state.unpredictable = true;
            received += std::to_string(request.seq + 1 + m_input.Next() % 3) + " OK\n";
            m_pending.pop_front();
            return ReadResult::Data;
        case 9: {
            m_state.unpredictable = true;
            std::string line;
            while (!m_input.Empty() && line.size() < 64) {
                const char c = static_cast<char>(m_input.Next());
                if (c == '\n')
                    break;
                line += c;
            }
            received += line + "\n";
            m_pending.pop_front();
            return ReadResult::Data;
        }
        case 10: {
            const std::string frame = Good(request);
            const std::size_t half = 1 + m_input.Next() % (frame.size() - 1);
            received += frame.substr(0, half);
            m_rest = frame.substr(half);
            return ReadResult::Data;
        }
        case 11:
            received += "\r\n" + Good(request);
            break;
        default:
            received += Good(request);
            break;
        }
        Delivered();
        return ReadResult::Data;
    }

    bool Write(const std::string& bytes, unsigned long) override
    {
        Check(!m_state.broken);
        m_written += bytes;
        for (std::size_t end; (end = m_written.find('\n')) != std::string::npos; m_written.erase(0, end + 1))
            TakeFrame(m_written.substr(0, end));
        return true;
    }

private:
    struct Request {
        unsigned long seq;
        std::string verb;
    };
    // The response being delivered and what it means, applied once all of it is read.
    struct Response {
        std::string verb;
        std::size_t queued;
        bool refusal;
    };

    std::string Good(const Request& request)
    {
        if (request.verb == "PING")
            return Answer(request, "PONG", m_input.Next() % 2 ? "2" : "", 0);
        if (request.verb == "RECV")
            return Answer(request, "LINE", m_input.Next() % 2 ? "line" : "", 0);
        return Answer(request, "OK", "", 0);
    }

    std::string Answer(const Request& request, const std::string& verb, const std::string& payload,
                       std::size_t queued)
    {
        m_response = {verb, queued, verb == "NO"};
        m_responsePayload = payload;
        LinkFrame frame;
        frame.seq = request.seq;
        frame.verb = verb;
        frame.payload = payload;
        return FormatFrame(frame) + "\n";
    }

    void Delivered()
    {
        const Request request = m_pending.front();
        m_pending.pop_front();
        if (request.verb == "PING" && m_response.verb == "PONG" && !m_state.agreed) {
            m_state.agreed = true;
            m_state.version = OfferedVersion(m_responsePayload) >= 2 ? 2 : 1;
        }
        if (request.verb == "RECV") {
            m_state.latestQueued =
                m_response.verb == "MORE" ? std::min<std::size_t>(m_response.queued, CTelecomLink::kWindow) : 0;
        }
        const bool sentAhead = request.verb == "DATA" || request.verb == "RECV";
        const bool wrongVerb = request.verb == "RECV" ? m_response.verb != "LINE" && m_response.verb != "MORE"
                                                      : m_response.verb != "OK";
        if (m_state.version >= 2 && sentAhead && (m_response.refusal || wrongVerb))
            m_state.keptFailure = true;
    }

    void TakeFrame(std::string line)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        LinkFrame frame;
        Check(ParseFrame(line, frame));
        Check(frame.seq == m_state.lastSeq + 1);
        m_state.lastSeq = frame.seq;
        if (m_state.keptFailure && !m_state.unpredictable)
            Check(frame.verb == "BYE");
        if (frame.verb == "BYE")
            return;
        const bool mayGoAhead = frame.verb == "DATA" || frame.verb == "RECV";
        if (!mayGoAhead)
            Check(m_pending.empty());
        m_pending.push_back({frame.seq, frame.verb});
        const std::size_t window = m_state.version >= 2 ? CTelecomLink::kWindow : 1;
        Check(m_pending.size() <= window);
        if (frame.verb == "RECV") {
            const std::size_t asked =
                std::count_if(m_pending.begin(), m_pending.end(), [](const Request& r) { return r.verb == "RECV"; });
            Check(asked <= std::max<std::size_t>(1, m_state.latestQueued));
        }
    }

    CInput& m_input;
    TerminalState& m_state;
    std::deque<Request> m_pending;
    std::string m_written;
    std::string m_rest;
    Response m_response{};
    std::string m_responsePayload;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CInput input(data, size);
    TerminalState state;
    CTelecomLink link(std::make_unique<CFuzzTerminal>(input, state), 2);
    for (int call = 0; call < 400 && !input.Empty(); ++call) {
        const bool failureKept = state.keptFailure && !state.unpredictable;
        bool result = false;
        const std::uint8_t choice = input.Next() % 6;
        const bool receive = choice == 5;
        switch (choice) {
        case 0:
            result = link.WaitReady(3000);
            break;
        case 1:
            result = link.Command("c");
            break;
        case 2:
        case 3:
            result = link.Data("d" + std::to_string(call));
            break;
        case 4:
            result = link.EndData();
            break;
        default: {
            std::string text = "stale";
            result = link.Receive(text);
            if (!result)
                Check(text.empty());
            break;
        }
        }
        // A closed link sends nothing, though lines read ahead before it closed are still
        // handed out; a kept failure ends every call.
        if (failureKept || (state.broken && !receive))
            Check(!result);
        Check(link.Version() == state.version || !state.agreed);
    }
    link.Close();
    return 0;
}
