#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace testing_support {

// A message-only window on the calling thread that records the progress messages an
// exchange sends it, as "current 100", "current step", "overall 1", "overall step"
// and "stage <text>"; anything else as "message <number>".
class ProgressRecorder {
public:
    ProgressRecorder();
    ~ProgressRecorder();
    ProgressRecorder(const ProgressRecorder&) = delete;
    ProgressRecorder& operator=(const ProgressRecorder&) = delete;

    HWND Window() const { return m_window; }
    const std::vector<std::wstring>& Messages() const { return m_messages; }
    void Clear() { m_messages.clear(); }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool Record(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_window = nullptr;
    std::vector<std::wstring> m_messages;
};

}  // namespace testing_support
