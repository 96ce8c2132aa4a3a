/*
 * Runs a routine on one worker thread between Start and Stop. The routine must be set before Start
 * and has to watch the stop event, because Stop waits for it without a time limit. CWaitObject
 * turns each wait result into a call to one of the CThreading virtuals and returns its answer. The
 * mutex covers only the notification settings, which Notify copies before using them.
 */
#include "Threading.h"

// Manual reset: once set, the event stays signalled for every later wait until Start resets it.
CThreading::CThreading() : m_stopEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

// A derived class's own members are already gone here, so if its routine uses them, it must call
// Stop in its own destructor.
CThreading::~CThreading()
{
    Stop();
}

void CThreading::SetThreadRoutine(ThreadRoutine routine)
{
    m_routine = routine;
}

bool CThreading::Start()
{
    if (!m_routine || !m_stopEvent)
        return false;
    if (IsRunning())
        return true;
    // The earlier thread has ended by itself, so only its handle is left to close. The event may
    // still be set from an earlier stop and would end the new routine at once.
    m_thread.Reset();
    ::ResetEvent(m_stopEvent.Get());
    m_thread.Reset(::CreateThread(nullptr, 0, ThreadProc, this, 0, nullptr));
    return static_cast<bool>(m_thread);
}

// Must not be called from the routine itself, which would then wait for its own end.
void CThreading::Stop()
{
    if (!m_thread)
        return;
    ::SetEvent(m_stopEvent.Get());
    ::WaitForSingleObject(m_thread.Get(), INFINITE);
    m_thread.Reset();
}

bool CThreading::IsRunning() const
{
    // A zero time-out only asks: a thread handle becomes signalled when its thread ends.
    return m_thread && ::WaitForSingleObject(m_thread.Get(), 0) == WAIT_TIMEOUT;
}

void CThreading::SetNotifyTarget(HWND window, UINT message)
{
    std::lock_guard<std::mutex> lock(m_targetLock);
    m_target.window = window;
    m_target.message = message;
}

void CThreading::SetNotifyParams(WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(m_targetLock);
    m_target.wParam = wParam;
    m_target.lParam = lParam;
}

void CThreading::SetNotifyCallback(NotifyCallback callback, void* userData)
{
    std::lock_guard<std::mutex> lock(m_targetLock);
    m_target.callback = callback;
    m_target.userData = userData;
}

void CThreading::Notify()
{
    // Working on a copy keeps the lock free during the callback, which may therefore call the
    // setters.
    NotifyTarget target;
    {
        std::lock_guard<std::mutex> lock(m_targetLock);
        target = m_target;
    }
    if (target.message != 0 && ::IsWindow(target.window))
        ::PostMessageW(target.window, target.message, target.wParam, target.lParam);
    if (target.callback) {
        // The callback is the owner's business: its failure must not end the thread.
        try {
            target.callback(target.userData, target.wParam, target.lParam);
        } catch (...) {
        }
    }
}

DWORD CThreading::OnWaitSignaled(DWORD)
{
    return 0;
}

// Unlike the other two defaults, a time-out answers "go on".
DWORD CThreading::OnWaitTimeout()
{
    return 1;
}

DWORD CThreading::OnWaitFailed()
{
    return 0;
}

DWORD WINAPI CThreading::ThreadProc(void* parameter)
{
    auto* self = static_cast<CThreading*>(parameter);
    return self->m_routine(*self);
}

DWORD CWaitObject::Wait(DWORD timeout)
{
    const DWORD count = static_cast<DWORD>(m_handles.size());
    const DWORD result = ::WaitForMultipleObjects(count, m_handles.data(), FALSE, timeout);
    // With several handles signalled the lowest index is reported, so handles added first take
    // precedence. An empty list makes the wait fail and ends in OnWaitFailed.
    if (result < WAIT_OBJECT_0 + count)
        return m_handler.OnWaitSignaled(result - WAIT_OBJECT_0);
    if (result == WAIT_TIMEOUT)
        return m_handler.OnWaitTimeout();
    return m_handler.OnWaitFailed();
}
