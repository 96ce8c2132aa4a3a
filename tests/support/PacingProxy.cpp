#include "PacingProxy.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <thread>

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// Bytes read ahead of the line: beyond it the sender is held back, as a serial
// driver's buffer holds back a program that writes faster than the line.
constexpr std::size_t kQueueLimit = 16384;
// Bytes that are due go out together at most this often, so that a slow line is not
// one wake-up a byte.
constexpr std::chrono::milliseconds kQuantum{2};
// How long a wait lasts before it looks whether the relay has stopped.
constexpr std::chrono::milliseconds kSlice{50};

Clock::duration ToClock(double seconds)
{
    return std::chrono::duration_cast<Clock::duration>(Seconds(seconds));
}

// Bytes read from one end and the time the line began to send them.
struct Segment {
    std::string bytes;
    Clock::time_point start;
    std::size_t delivered = 0;
};

// An auto-reset event: a signal given while nobody waits is kept for the next wait.
// (A timed wait of std::condition_variable oversleeps by up to 15 ms under Wine; a
// line of 5 ms cannot be played with it.)
class Signal {
public:
    Signal() : m_event(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~Signal() { ::CloseHandle(m_event); }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    void Give() { ::SetEvent(m_event); }
    // Waits for a signal at most until then (and at most one slice).
    void WaitUntil(Clock::time_point until)
    {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        ::WaitForSingleObject(m_event, static_cast<DWORD>(std::clamp<long long>(left.count(), 0, kSlice.count())));
    }

private:
    HANDLE m_event;
};

// The bytes of one direction between reading and handing over.
struct Pipe {
    std::deque<Segment> segments;
    std::size_t queued = 0;
    bool ended = false;   // the sending end closed: deliver what is left, then end
    bool broken = false;  // the receiving end is gone
    std::mutex mutex;
    Signal added;  // bytes queued, or the end
    Signal freed;  // room in the queue, or the receiving end gone
};

// Hands the bytes of the pipe to the receiving end when the line has carried them.
void Deliver(RelayLink& link, bool toPc, Pipe& pipe, LineSpeed speed)
{
    for (;;) {
        std::string due;
        Clock::time_point wake = Clock::now() + kSlice;
        {
            const std::lock_guard<std::mutex> lock(pipe.mutex);
            if (pipe.segments.empty() && (pipe.ended || link.Stopping()))
                return;
            const Clock::time_point now = Clock::now();
            while (!pipe.segments.empty()) {
                Segment& segment = pipe.segments.front();
                const Clock::time_point arrives = segment.start + speed.delay;
                const double elapsed = Seconds(now - arrives).count();
                std::size_t arrived = 0;
                if (elapsed >= 0)
                    arrived = speed.bytesPerSecond > 0
                                  ? std::min(segment.bytes.size(),
                                             static_cast<std::size_t>(std::floor(elapsed * speed.bytesPerSecond)))
                                  : segment.bytes.size();
                if (arrived > segment.delivered) {
                    due.append(segment.bytes, segment.delivered, arrived - segment.delivered);
                    pipe.queued -= arrived - segment.delivered;
                    segment.delivered = arrived;
                }
                if (segment.delivered < segment.bytes.size()) {
                    wake = arrives + (speed.bytesPerSecond > 0
                                          ? ToClock((segment.delivered + 1) / speed.bytesPerSecond)
                                          : Clock::duration::zero());
                    break;
                }
                pipe.segments.pop_front();
            }
            if (!pipe.segments.empty())
                wake = std::max(wake, now + kQuantum);
        }
        if (!due.empty()) {
            pipe.freed.Give();
            if (!link.Send(toPc, due.data(), due.size())) {
                {
                    const std::lock_guard<std::mutex> lock(pipe.mutex);
                    pipe.broken = true;
                }
                pipe.freed.Give();
                link.Cut();
                return;
            }
        }
        if (link.Stopping())
            return;
        // Bytes queued meanwhile wake it at once.
        pipe.added.WaitUntil(wake);
    }
}

}  // namespace

PacingProxy::PacingProxy(unsigned short terminalPort, LineSpeed speed, std::chrono::milliseconds lifetime)
    : m_speed(speed)
{
    m_relay = std::make_unique<LoopbackRelay>(terminalPort, lifetime,
                                              [this](RelayLink& link, bool fromPc) { Pass(link, fromPc); });
}

PacingProxy::~PacingProxy()
{
    m_relay->Stop();
}

std::wstring PacingProxy::PortText() const
{
    return L"tcp:127.0.0.1:" + std::to_wstring(Port());
}

LineCounts PacingProxy::Counts() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    LineCounts counts;
    counts.toTerminal = m_toTerminal.count;
    counts.toPc = m_toPc.count;
    counts.linkSeconds = m_linkSeconds + (m_open > 0 ? Seconds(Clock::now() - m_openedAt).count() : 0);
    return counts;
}

void PacingProxy::Pass(RelayLink& link, bool fromPc)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_running[&link]++ == 0 && m_open++ == 0)
            m_openedAt = Clock::now();
    }
    Line& line = fromPc ? m_toTerminal : m_toPc;
    if (m_speed.bytesPerSecond <= 0 && m_speed.delay.count() == 0)
        Relay(link, fromPc, line);
    else
        Pace(link, fromPc, line);
    link.EndSending(!fromPc);
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (--m_running[&link] == 0 && --m_open == 0)
        m_linkSeconds += Seconds(Clock::now() - m_openedAt).count();
}

void PacingProxy::Relay(RelayLink& link, bool fromPc, Line& line)
{
    std::string buffer(65536, '\0');
    for (int count; (count = link.Receive(fromPc, buffer.data(), static_cast<int>(buffer.size()))) > 0;) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            line.count.bytes += static_cast<std::uint64_t>(count);
        }
        if (!link.Send(!fromPc, buffer.data(), static_cast<std::size_t>(count))) {
            link.Cut();
            return;
        }
    }
}

void PacingProxy::Pace(RelayLink& link, bool fromPc, Line& line)
{
    Pipe pipe;
    std::thread sender([&] { Deliver(link, !fromPc, pipe, m_speed); });
    char buffer[4096];
    for (;;) {
        for (;;) {
            std::unique_lock<std::mutex> lock(pipe.mutex);
            if (pipe.queued < kQueueLimit || pipe.broken || link.Stopping())
                break;
            lock.unlock();
            pipe.freed.WaitUntil(Clock::now() + kSlice);
        }
        {
            const std::lock_guard<std::mutex> lock(pipe.mutex);
            if (pipe.broken || link.Stopping())
                break;
        }
        const int count = link.Receive(fromPc, buffer, sizeof(buffer));
        if (count <= 0)
            break;
        const Clock::time_point now = Clock::now();
        Clock::time_point start;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            start = std::max(now, line.freeAt);
            if (m_speed.bytesPerSecond > 0) {
                const double seconds = count / m_speed.bytesPerSecond;
                line.freeAt = start + ToClock(seconds);
                line.count.busySeconds += seconds;
            }
            line.count.bytes += static_cast<std::uint64_t>(count);
        }
        {
            const std::lock_guard<std::mutex> lock(pipe.mutex);
            pipe.segments.push_back({std::string(buffer, static_cast<std::size_t>(count)), start});
            pipe.queued += static_cast<std::size_t>(count);
        }
        pipe.added.Give();
    }
    {
        const std::lock_guard<std::mutex> lock(pipe.mutex);
        pipe.ended = true;
    }
    pipe.added.Give();
    sender.join();
}

}  // namespace testing_support
