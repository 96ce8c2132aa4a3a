#include "MessageBoxRecorder.h"

#include "framework/MessageBox.h"

namespace testing_support {

MessageBoxRecorder::MessageBoxRecorder(int answer)
{
    framework::SetMessageBoxResponder(
        [this, answer](HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) {
            m_messages.push_back({owner, text, caption, flags});
            return answer;
        });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    framework::SetMessageBoxResponder(nullptr);
}

}  // namespace testing_support
