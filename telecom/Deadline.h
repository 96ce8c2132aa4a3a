#pragma once
#include <windows.h>

// A point in time some milliseconds ahead, for waits made of several steps.
class CDeadline {
public:
    explicit CDeadline(unsigned long timeoutMs) : m_end(::GetTickCount64() + timeoutMs) {}

    unsigned long RemainingMs() const
    {
        const ULONGLONG now = ::GetTickCount64();
        return now >= m_end ? 0 : static_cast<unsigned long>(m_end - now);
    }

private:
    ULONGLONG m_end;
};
