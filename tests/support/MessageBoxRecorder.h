#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace testing_support {

struct ShownMessage {
    HWND owner;
    std::wstring text;
    std::wstring caption;
    UINT flags;
};

// While it lives, message boxes are not shown but recorded and answered with one button.
// Recorders nest: when an inner one ends, the outer one records again.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = IDOK);
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const std::vector<ShownMessage>& Messages() const { return m_messages; }

private:
    std::vector<ShownMessage> m_messages;
};

}  // namespace testing_support
