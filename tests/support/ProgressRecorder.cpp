/*
 * Shows an exchange's messages as boxes without owner, for the recorder, which does not add them
 * to its list, and for one shared observer that overrides nothing else.
 */
#include "ProgressRecorder.h"

#include "framework/MessageBox.h"

namespace testing_support {

void ProgressRecorder::Message(const std::wstring& text, const std::wstring& caption, unsigned flags)
{
    framework::ShowMessageBox(nullptr, text, caption, flags);
}

namespace {

class MessagesOnly : public IExchangeObserver {
public:
    void Message(const std::wstring& text, const std::wstring& caption, unsigned flags) override
    {
        framework::ShowMessageBox(nullptr, text, caption, flags);
    }
};

}  // namespace

IExchangeObserver& ShownMessages()
{
    // Created on the first call and shared by every caller.
    static MessagesOnly messages;
    return messages;
}

}  // namespace testing_support
