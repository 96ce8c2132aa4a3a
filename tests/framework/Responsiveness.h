#pragma once
#include <windows.h>

#include <functional>

namespace testing_support {

// Measures how long the windows of this thread go without handling a message: a thread
// timer ticks every few milliseconds in whatever loop runs, and each tick may look at the
// windows (once, at the first tick that finds what it looks for).
class CResponsivenessProbe {
public:
    // look: called at each tick until it returns true.
    explicit CResponsivenessProbe(std::function<bool()> look = nullptr, UINT intervalMs = 20)
    {
        s_probe = this;
        m_look = std::move(look);
        m_last = ::GetTickCount64();
        m_timer = ::SetTimer(nullptr, 0, intervalMs, &CResponsivenessProbe::OnTimer);
    }
    ~CResponsivenessProbe()
    {
        ::KillTimer(nullptr, m_timer);
        s_probe = nullptr;
    }
    CResponsivenessProbe(const CResponsivenessProbe&) = delete;
    CResponsivenessProbe& operator=(const CResponsivenessProbe&) = delete;

    // The longest time between two ticks (or from the start to the first), so far.
    ULONGLONG LongestGapMs() const
    {
        const ULONGLONG now = ::GetTickCount64();
        return m_longest > now - m_last ? m_longest : now - m_last;
    }
    int Ticks() const { return m_ticks; }
    bool Looked() const { return !m_look; }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        CResponsivenessProbe* probe = s_probe;
        if (!probe)
            return;
        const ULONGLONG now = ::GetTickCount64();
        if (now - probe->m_last > probe->m_longest)
            probe->m_longest = now - probe->m_last;
        probe->m_last = now;
        ++probe->m_ticks;
        if (probe->m_look) {
            // The look may pump messages itself: it runs once at a time.
            auto look = std::move(probe->m_look);
            probe->m_look = nullptr;
            if (!look())
                probe->m_look = std::move(look);
        }
    }

    std::function<bool()> m_look;
    ULONGLONG m_last = 0;
    ULONGLONG m_longest = 0;
    int m_ticks = 0;
    UINT_PTR m_timer = 0;
    static inline CResponsivenessProbe* s_probe = nullptr;
};

}  // namespace testing_support
