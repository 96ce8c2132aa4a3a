#pragma once
#include "FleetRow.h"
#include "exchange/ExchangeObserver.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

// Hears one row's exchange on that row's worker thread and records it in the row: the
// stage, the steps of the current bar and the first message (the one a single exchange
// would have shown in its message box). The window is told at most every
// kProgressIntervalMs of steps, at once of anything else.
class CRowObserver : public IExchangeObserver {
public:
    static constexpr ULONGLONG kProgressIntervalMs = 100;

    // Changes the observer's row under the fleet's lock; tell: the owner is told now.
    using RowChange = std::function<void(const std::function<void(FleetRow&)>& change, bool tell)>;

    CRowObserver(RowChange changeRow, const std::atomic<bool>& stop) : m_changeRow(std::move(changeRow)), m_stop(stop) {}

    void CurrentRange(int range) override;
    void CurrentStep() override;
    void Stage(const std::wstring& text) override;
    void Message(const std::wstring& text, const std::wstring& caption, unsigned flags) override;
    bool StopRequested() const override;
    // The row counts the records themselves and needs no pause to show a last step.
    bool Watching() const override { return false; }

    // The first message heard, empty when none.
    const std::wstring& FirstMessage() const { return m_firstMessage; }

private:
    RowChange m_changeRow;
    const std::atomic<bool>& m_stop;
    std::wstring m_firstMessage;
    ULONGLONG m_lastTold = 0;
};
