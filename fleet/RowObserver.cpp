/*
 * Turns the exchange's callbacks into changes of one row, applied through m_changeRow; a range or
 * stage change also restarts the step count.
 */
#include "RowObserver.h"

void CRowObserver::CurrentRange(int range)
{
    m_changeRow([range](FleetRow& row) {
        row.range = range;
        row.steps = 0;
    }, true);
}

void CRowObserver::CurrentStep()
{
    const ULONGLONG now = ::GetTickCount64();
    // Withheld steps are still counted: with one told at 1000 ms, those at 1040 and 1090 show with
    // the next at 1100.
    const bool tell = now - m_lastTold >= kProgressIntervalMs;
    if (tell)
        m_lastTold = now;
    m_changeRow([](FleetRow& row) { ++row.steps; }, tell);
}

void CRowObserver::Stage(const std::wstring& text)
{
    m_changeRow([&text](FleetRow& row) {
        row.stage = text;
        row.steps = 0;
    }, true);
}

void CRowObserver::Message(const std::wstring& text, const std::wstring&, unsigned)
{
    if (m_firstMessage.empty())
        m_firstMessage = text;
}

bool CRowObserver::StopRequested() const
{
    return m_stop;
}
