#include "FFCNotify.h"

namespace {

// The wait list: the stop event first, then the change notification.
const DWORD kChangeIndex = 1;

}  // namespace

CFFCNotify::CFFCNotify()
{
    SetThreadRoutine(&CFFCNotify::WatchRoutine);
}

// The thread uses this object's members, so it must end before they go.
CFFCNotify::~CFFCNotify()
{
    Stop();
}

void CFFCNotify::Watch(const std::string& folder, bool watchSubtree, DWORD filter)
{
    const bool changed = folder != m_folder || watchSubtree != m_watchSubtree || filter != m_filter;
    const bool restart = changed && IsRunning();
    // The thread reads the values when it starts: it is stopped before they change.
    if (restart)
        Stop();
    m_folder = folder;
    m_watchSubtree = watchSubtree;
    m_filter = filter;
    if (restart)
        Start();
}

DWORD CFFCNotify::WatchRoutine(CThreading& owner)
{
    return static_cast<CFFCNotify&>(owner).WatchLoop();
}

DWORD CFFCNotify::WatchLoop()
{
    m_change.Reset();
    m_change.Reset(::FindFirstChangeNotificationA(m_folder.c_str(), m_watchSubtree, m_filter));
    if (!m_change)
        return 1;

    CWaitObject wait(*this);
    wait.Add(StopEvent());
    wait.Add(m_change.Get());
    while (wait.Wait(INFINITE) != 0) {
    }
    return 0;
}

DWORD CFFCNotify::OnWaitSignaled(DWORD index)
{
    if (index != kChangeIndex)
        return CThreading::OnWaitSignaled(index);

    const bool rearmed = ::FindNextChangeNotification(m_change.Get()) != FALSE;
    Notify();
    // A notification that cannot be re-armed would stay signalled and notify forever.
    if (!rearmed)
        return 0;
    return ::WaitForSingleObject(StopEvent(), kPauseAfterNotify) == WAIT_TIMEOUT ? 1 : 0;
}
