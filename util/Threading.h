#pragma once
#include "util/Handle.h"

#include <windows.h>

#include <mutex>
#include <vector>

// A worker-thread base: one thread running a routine that receives the object, a stop
// event that asks the routine to end, and a window notification the thread can send.
class CThreading {
public:
    using ThreadRoutine = DWORD (*)(CThreading& owner);
    using NotifyCallback = void (*)(void* userData, WPARAM wParam, LPARAM lParam);

    CThreading();
    CThreading(const CThreading&) = delete;
    CThreading& operator=(const CThreading&) = delete;
    virtual ~CThreading();

    void SetThreadRoutine(ThreadRoutine routine);
    // Starts the routine on a new thread; false when there is no routine or no thread could
    // be made. A thread that still runs is left alone: there is never a second one.
    bool Start();
    // Asks the routine to end and waits until its thread has ended.
    void Stop();
    bool IsRunning() const;

    void SetNotifyTarget(HWND window, UINT message);
    void SetNotifyParams(WPARAM wParam, LPARAM lParam);
    void SetNotifyCallback(NotifyCallback callback, void* userData);
    // Posts the message to the target window if it still exists, then calls the callback.
    void Notify();

    // The outcome of one CWaitObject wait; each answer is 0 to stop waiting, else go on.
    virtual DWORD OnWaitSignaled(DWORD index);
    virtual DWORD OnWaitTimeout();
    virtual DWORD OnWaitFailed();

protected:
    HANDLE StopEvent() const { return m_stopEvent.Get(); }

private:
    struct NotifyTarget {
        HWND window = nullptr;
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        void* userData = nullptr;
        NotifyCallback callback = nullptr;
    };

    static DWORD WINAPI ThreadProc(void* parameter);

    ThreadRoutine m_routine = nullptr;
    util::CHandle m_thread;
    util::CHandle m_stopEvent;
    std::mutex m_targetLock;
    NotifyTarget m_target;
};

// A list of handles waited on together; each wait hands its outcome to the handler.
class CWaitObject {
public:
    explicit CWaitObject(CThreading& handler) : m_handler(handler) {}

    void Add(HANDLE handle) { m_handles.push_back(handle); }
    // The handler's answer for a signalled handle, a time-out or a failed wait.
    DWORD Wait(DWORD timeout);

private:
    CThreading& m_handler;
    std::vector<HANDLE> m_handles;
};
