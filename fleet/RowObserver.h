#pragma once
#include "exchange/ExchangeObserver.h"

#include <windows.h>

#include <string>

class CFleet;

// Hears one row's exchange on that row's worker thread and records it in the row: the
// stage, the steps of the current bar and the first message (the one a single exchange
// would have shown in its message box). The window is told at most every
// kProgressIntervalMs of steps, at once of anything else.
class CRowObserver : public IExchangeObserver {
public:
    static constexpr ULONGLONG kProgressIntervalMs = 100;

    CRowObserver(CFleet& fleet, size_t row) : m_fleet(fleet), m_row(row) {}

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
    CFleet& m_fleet;
    size_t m_row;
    std::wstring m_firstMessage;
    ULONGLONG m_lastTold = 0;
};
