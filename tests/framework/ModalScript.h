#pragma once
#include <windows.h>

#include <functional>

namespace testing_support {

// Runs a script once the modal loop of a dialog runs: a thread timer fires inside
// that loop, so the script can drive the real dialog by messages.
class ModalScript {
public:
    explicit ModalScript(std::function<void()> script, UINT delayMs = 10)
    {
        s_script = std::move(script);
        m_timer = ::SetTimer(nullptr, 0, delayMs, &ModalScript::OnTimer);
    }
    ~ModalScript()
    {
        ::KillTimer(nullptr, m_timer);
        s_script = nullptr;
    }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR timer, DWORD)
    {
        ::KillTimer(nullptr, timer);
        auto script = std::move(s_script);
        s_script = nullptr;
        if (script)
            script();
    }

    static inline std::function<void()> s_script;
    UINT_PTR m_timer;
};

// Lets the windows of this thread handle what is queued for them (painting included).
inline void PumpMessages(DWORD forMs = 50)
{
    const DWORD start = ::GetTickCount();
    do {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(5);
    } while (::GetTickCount() - start < forMs);
}

}  // namespace testing_support
