#include "ProgressRecorder.h"

#include "framework/MessageBox.h"

namespace testing_support {

void ProgressRecorder::Message(const std::wstring& text, const std::wstring& caption, unsigned flags)
{
    framework::ShowMessageBox(nullptr, text, caption, flags);
}

namespace {

class MessagesOnly : public ProgressRecorder {
public:
    void CurrentRange(int) override {}
    void CurrentStep() override {}
    void OverallRange(int) override {}
    void OverallStep() override {}
    void Stage(const std::wstring&) override {}
};

}  // namespace

ExchangeObserver& ShownMessages()
{
    static MessagesOnly messages;
    return messages;
}

}  // namespace testing_support
