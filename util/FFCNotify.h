#pragma once
#include "util/Handle.h"
#include "util/Threading.h"

#include <string>

// Watches a folder for changes on its own thread and notifies the target at most
// once per pause, so that a burst of changes gives few messages.
class CFFCNotify : public CThreading {
public:
    static constexpr DWORD kPauseAfterNotify = 500;  // ms

    CFFCNotify();
    ~CFFCNotify() override;

    // The folder is in the system ANSI code page. A running thread is restarted when any
    // value changed; a thread that does not run is left to the caller's Start.
    void Watch(const std::string& folder, bool watchSubtree, DWORD filter);

    DWORD OnWaitSignaled(DWORD index) override;

private:
    static DWORD WatchRoutine(CThreading& owner);
    DWORD WatchLoop();

    std::string m_folder;
    bool m_watchSubtree = false;
    DWORD m_filter = FILE_NOTIFY_CHANGE_FILE_NAME;
    util::CChangeNotification m_change;
};
