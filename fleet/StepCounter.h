#pragma once
#include "exchange/ExchangeObserver.h"

#include <set>
#include <string>

// Passes everything on to the row's observer and counts the records of the exchange:
// every step when no stage is named, else only the steps of the named stages (an
// upload's directories, not its synchronisation polls).
class CStepCounter : public IExchangeObserver {
public:
    CStepCounter(IExchangeObserver& row, std::set<std::wstring> countedStages = {})
        : m_row(row), m_countedStages(std::move(countedStages)), m_counting(m_countedStages.empty())
    {
    }

    void CurrentRange(int range) override
    {
        m_range = range;
        m_row.CurrentRange(range);
    }
    void CurrentStep() override
    {
        if (m_counting)
            ++m_steps;
        m_row.CurrentStep();
    }
    void OverallRange(int range) override { m_row.OverallRange(range); }
    void OverallStep() override { m_row.OverallStep(); }
    void Stage(const std::wstring& text) override
    {
        m_counting = m_countedStages.count(text) != 0;
        m_row.Stage(text);
    }
    void Message(const std::wstring& text, const std::wstring& caption, unsigned flags) override
    {
        m_row.Message(text, caption, flags);
    }
    bool Watching() const override { return m_row.Watching(); }
    bool ShowsProgress() const override { return m_row.ShowsProgress(); }
    bool StopRequested() const override { return m_row.StopRequested(); }

    long long Steps() const { return m_steps; }
    // The last range given: for a journal, the lines the terminal announced.
    int Range() const { return m_range; }

private:
    IExchangeObserver& m_row;
    std::set<std::wstring> m_countedStages;
    bool m_counting;
    long long m_steps = 0;
    int m_range = 0;
};
