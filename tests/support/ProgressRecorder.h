#pragma once
#include "exchange/ExchangeObserver.h"

#include <string>
#include <vector>

namespace testing_support {

// Records what an exchange tells its observer, as "current 100", "current step",
// "overall 1", "overall step" and "stage <text>"; its messages are shown as message
// boxes without owner, as a progress dialog shows them.
class ProgressRecorder : public IExchangeObserver {
public:
    void CurrentRange(int range) override { m_messages.push_back(L"current " + std::to_wstring(range)); }
    void CurrentStep() override { m_messages.push_back(L"current step"); }
    void OverallRange(int range) override { m_messages.push_back(L"overall " + std::to_wstring(range)); }
    void OverallStep() override { m_messages.push_back(L"overall step"); }
    void Stage(const std::wstring& text) override { m_messages.push_back(L"stage " + text); }
    void Message(const std::wstring& text, const std::wstring& caption, unsigned flags) override;

    const std::vector<std::wstring>& Messages() const { return m_messages; }
    void Clear() { m_messages.clear(); }

private:
    std::vector<std::wstring> m_messages;
};

// An observer that shows the exchange's messages as message boxes without owner and
// drops its progress.
IExchangeObserver& ShownMessages();

}  // namespace testing_support
