#pragma once
#include <chrono>

// A point in time some milliseconds ahead, for waits made of several steps. On the
// steady clock, so that the link's code above the transports builds without Windows
// headers and is fuzzed natively.
class CDeadline {
public:
    explicit CDeadline(unsigned long timeoutMs) : m_end(Clock::now() + std::chrono::milliseconds(timeoutMs)) {}

    unsigned long RemainingMs() const
    {
        const Clock::time_point now = Clock::now();
        return now >= m_end ? 0
                            : static_cast<unsigned long>(
                                  std::chrono::ceil<std::chrono::milliseconds>(m_end - now).count());
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point m_end;
};
