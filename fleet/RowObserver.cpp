#include "RowObserver.h"

#include "Fleet.h"

void CRowObserver::CurrentRange(int range)
{
    m_fleet.ChangeRow(m_row, [range](FleetRow& row) {
        row.range = range;
        row.steps = 0;
    });
}

void CRowObserver::CurrentStep()
{
    const ULONGLONG now = ::GetTickCount64();
    const bool tell = now - m_lastTold >= kProgressIntervalMs;
    if (tell)
        m_lastTold = now;
    m_fleet.ChangeRow(m_row, [](FleetRow& row) { ++row.steps; }, tell);
}

void CRowObserver::Stage(const std::wstring& text)
{
    m_fleet.ChangeRow(m_row, [&text](FleetRow& row) {
        row.stage = text;
        row.steps = 0;
    });
}

void CRowObserver::Message(const std::wstring& text, const std::wstring&, unsigned)
{
    if (m_firstMessage.empty())
        m_firstMessage = text;
}

bool CRowObserver::StopRequested() const
{
    return m_fleet.StopRequested();
}
