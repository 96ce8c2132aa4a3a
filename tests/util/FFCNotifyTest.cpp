/*
 * Runs a real watcher thread on a real folder and measures when its notifications arrive. Touch
 * changes the folder, the watcher posts a message to the sink's window, and the sink takes it from
 * the test thread's queue and notes the time. Tests of the watcher's timing first call
 * StartWatching, which waits until the thread reports changes and is quiet again; otherwise late
 * messages from the start would be counted as results. The Threading tests use the base behaviour
 * alone, without a running thread.
 */
#include "TempFolder.h"
#include "util/CodePage.h"
#include "util/FFCNotify.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const UINT kChanged = WM_USER + 11;
// One Touch of a new name can match all three: it creates the file, makes it grow and sets its
// write time.
const DWORD kFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

// Fractions are cut off: 2.9 ms counts as 2.
long long MillisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration_cast<milliseconds>(to - from).count();
}

// A message-only window of the test thread that records when each notification arrives.
class CMessageSink {
public:
    // STATIC is a system window class, so none has to be registered. Messages go to the queue of
    // the thread that creates the window, so the same thread must collect them and destroy the
    // window. If creation fails the handle is null, which the fixture checks.
    CMessageSink() : m_window(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr))
    {
    }
    // A copy would destroy the same window a second time.
    CMessageSink(const CMessageSink&) = delete;
    CMessageSink& operator=(const CMessageSink&) = delete;
    ~CMessageSink() { ::DestroyWindow(m_window); }

    HWND Window() const { return m_window; }

    // Arrival times of the notifications that come before the deadline.
    std::vector<Clock::time_point> CollectUntil(Clock::time_point deadline, size_t stopAfter = SIZE_MAX)
    {
        std::vector<Clock::time_point> arrivals;
        while (arrivals.size() < stopAfter) {
            MSG msg;
            // The limit is tested before each message is taken, so surplus notifications stay
            // queued for the next call.
            while (arrivals.size() < stopAfter && ::PeekMessageW(&msg, m_window, kChanged, kChanged, PM_REMOVE)) {
                // The fixture sets no notify parameters, so both must arrive as zero.
                EXPECT_EQ(msg.wParam, 0u);
                EXPECT_EQ(msg.lParam, 0);
                arrivals.push_back(Clock::now());
            }
            // The time is looked at only after the queue has been emptied, so messages already
            // waiting are collected even when the deadline has passed.
            const auto now = Clock::now();
            // With 0.4 ms left the difference is cut to 0; the 1 added to the wait below keeps the
            // loop from spinning until the deadline.
            if (arrivals.size() >= stopAfter || now >= deadline)
                break;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(MillisecondsBetween(now, deadline)) + 1,
                                        QS_POSTMESSAGE);
        }
        return arrivals;
    }

    // Waits for one notification; false when none comes in time.
    bool WaitForOne(milliseconds timeout, Clock::time_point* arrival = nullptr)
    {
        const auto arrivals = CollectUntil(Clock::now() + timeout, 1);
        if (arrivals.empty())
            return false;
        if (arrival)
            *arrival = arrivals.front();
        return true;
    }

private:
    HWND m_window;
};

// A fresh folder with a Cyrillic name, so that the ANSI path is exercised too.
class FFCNotifyTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The folder has to exist before the watcher starts, because a missing one ends the thread
        // at once.
        m_folder = m_temp.File(L"наблюдение");
        ASSERT_TRUE(::CreateDirectoryW(m_folder.c_str(), nullptr));
        ASSERT_NE(m_sink.Window(), nullptr);
        m_watcher.SetNotifyTarget(m_sink.Window(), kChanged);
    }

    void TearDown() override
    {
        m_watcher.Stop();
    }

    // The name survives only under an ANSI code page that has Cyrillic letters, so these tests
    // depend on that system setting.
    std::string AnsiFolder() const { return util::ToCodePage(m_folder, CP_ACP); }

    // Creates the file or opens the existing one and adds one byte, so a repeated name still
    // changes the size. A failed assertion here leaves only this helper, not the test that called
    // it.
    void Touch(const std::wstring& name)
    {
        const std::wstring path = m_folder + L"\\" + name;
        const HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ::WriteFile(file, "x", 1, &written, nullptr);
        ::CloseHandle(file);
    }

    // Starts watching and returns once the thread is known to watch and has gone quiet.
    void StartWatching()
    {
        m_watcher.Watch(AnsiFolder(), false, kFilter);
        ASSERT_TRUE(m_watcher.Start());
        ProbeUntilNotified();
        WaitForQuiet();
    }

    // A new thread watches only once it has armed its notification: create files until
    // one is reported.
    void ProbeUntilNotified()
    {
        bool seen = false;
        // At most 50 tries of 200 ms, about ten seconds. The probe number runs on across calls, so
        // each probe is a new name and is noticed even when only file names are watched.
        for (int attempt = 0; attempt < 50 && !seen; ++attempt) {
            Touch(L"probe" + std::to_wstring(m_probes++) + L".txt");
            seen = m_sink.WaitForOne(milliseconds(200));
        }
        ASSERT_TRUE(seen) << "the watcher never reported a change";
    }

    // No notification for longer than the pause: the thread is back in its main wait.
    void WaitForQuiet()
    {
        // Each arrival starts the wait afresh, so the loop ends only after one whole interval
        // without a message. That also uses up the delayed notification that the probe files may
        // cause.
        while (m_sink.WaitForOne(milliseconds(CFFCNotify::kPauseAfterNotify + 200))) {
        }
    }

    testing_support::TempFolder m_temp;
    std::wstring m_folder;
    int m_probes = 0;
    CMessageSink m_sink;
    // Declared last and so destroyed first, before the window it posts to and the folder it
    // watches.
    CFFCNotify m_watcher;
};

TEST_F(FFCNotifyTest, ChangeNotifiesAtOnceAndABurstGivesOneMoreAfterThePause)
{
    StartWatching();

    const auto changed = Clock::now();
    Touch(L"first.txt");
    Clock::time_point first;
    ASSERT_TRUE(m_sink.WaitForOne(milliseconds(2000), &first));
    EXPECT_LT(MillisecondsBetween(changed, first), 300);

    for (int i = 0; i < 10; ++i)
        Touch(L"burst" + std::to_wstring(i) + L".txt");
    // Files created after the pause could bring a notification of their own and spoil the count,
    // so a slow machine fails here with a clear reason.
    ASSERT_LT(MillisecondsBetween(first, Clock::now()), 400) << "the burst did not fit into the pause";

    // Counted from the first arrival, the window is long enough for the delayed notification and
    // would also show a second one. All ten files must have been merged into one message.
    const auto more = m_sink.CollectUntil(first + milliseconds(1300));
    ASSERT_EQ(more.size(), 1u);
    EXPECT_GE(MillisecondsBetween(first, more.front()), 450);
}

struct ThreadObserver {
    // Atomic because the watcher's thread writes it and the test thread reads it.
    std::atomic<HANDLE> firstThread{nullptr};
};

// Keeps a handle to the thread that sent the first notification, to tell threads apart.
void RecordThread(void* userData, WPARAM, LPARAM)
{
    auto* observer = static_cast<ThreadObserver*>(userData);
    // A real handle is needed, as the pseudo-handle of GetCurrentThread would mean the test thread
    // when used there. SYNCHRONIZE is enough for waiting on it. The test closes it.
    if (!observer->firstThread.load())
        observer->firstThread = ::OpenThread(SYNCHRONIZE, FALSE, ::GetCurrentThreadId());
}

TEST_F(FFCNotifyTest, WatchRestartsTheThreadOnlyWhenAValueChanged)
{
    ThreadObserver observer;
    m_watcher.SetNotifyCallback(&RecordThread, &observer);
    StartWatching();
    // StartWatching has seen a notification and then waited for quiet, so the callback has stored
    // the handle by now.
    const HANDLE thread = observer.firstThread.load();
    ASSERT_NE(thread, nullptr);

    m_watcher.Watch(AnsiFolder(), false, kFilter);
    EXPECT_TRUE(m_watcher.IsRunning());
    // A wait of zero only asks for the state: a timeout means that the thread still runs.
    EXPECT_EQ(::WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the thread was restarted";

    m_watcher.Watch(AnsiFolder(), false, FILE_NOTIFY_CHANGE_FILE_NAME);
    // The old thread must have ended by the time Watch returns, not some time later.
    EXPECT_EQ(::WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "the old thread still runs";
    EXPECT_TRUE(m_watcher.IsRunning());
    ProbeUntilNotified();
    ::CloseHandle(thread);
}

TEST_F(FFCNotifyTest, MissingFolderEndsTheThreadAtOnceWithoutMessages)
{
    m_watcher.Watch(AnsiFolder() + "\\missing", false, kFilter);
    ASSERT_TRUE(m_watcher.Start());
    const auto deadline = Clock::now() + milliseconds(2000);
    // The thread ends by itself, so its end is polled for, up to two seconds.
    while (m_watcher.IsRunning() && Clock::now() < deadline)
        ::Sleep(5);
    EXPECT_FALSE(m_watcher.IsRunning());

    // Watch restarts only a running thread: the watcher stays silent.
    m_watcher.Watch(AnsiFolder(), false, kFilter);
    EXPECT_FALSE(m_watcher.IsRunning());
    Touch(L"unwatched.txt");
    // The queue has not been read before in this test, so a message from the thread that ended
    // would show up here too.
    EXPECT_TRUE(m_sink.CollectUntil(Clock::now() + milliseconds(300)).empty());
}

// Stop has to break off both waits of the thread: the one for changes, reached after
// StartWatching, and the pause right after a notification. The second StartWatching also needs a
// stopped watcher to start again.
TEST_F(FFCNotifyTest, StopReturnsPromptly)
{
    StartWatching();
    auto before = Clock::now();
    m_watcher.Stop();
    EXPECT_LT(MillisecondsBetween(before, Clock::now()), 300) << "while waiting for changes";
    EXPECT_FALSE(m_watcher.IsRunning());

    StartWatching();
    Touch(L"change.txt");
    ASSERT_TRUE(m_sink.WaitForOne(milliseconds(2000)));
    before = Clock::now();
    m_watcher.Stop();
    EXPECT_LT(MillisecondsBetween(before, Clock::now()), 300) << "in the pause after a notification";
    EXPECT_FALSE(m_watcher.IsRunning());
}

TEST(Threading, StartWithoutRoutineCreatesNothing)
{
    CThreading threading;
    EXPECT_FALSE(threading.Start());
    EXPECT_FALSE(threading.IsRunning());
    // Stop must also cope with a thread that was never created.
    threading.Stop();
}

struct CallbackRecord {
    void* userData = nullptr;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    int calls = 0;
};

// A global, because the user data in this test is a plain int of which only the address is
// compared.
CallbackRecord g_callback;

// Records first and then throws, so the call is counted although it fails. The old count is read
// before the record is overwritten.
void RecordAndThrow(void* userData, WPARAM wParam, LPARAM lParam)
{
    g_callback = {userData, wParam, lParam, g_callback.calls + 1};
    throw std::runtime_error("the callback failed");
}

TEST(Threading, NotifyPostsTheStoredValuesAndCallsTheCallback)
{
    CMessageSink sink;
    CThreading threading;
    int userData = 0;
    threading.SetNotifyTarget(sink.Window(), kChanged);
    threading.SetNotifyParams(7, 9);
    threading.SetNotifyCallback(&RecordAndThrow, &userData);

    // Runs in the test thread itself, so the message is in the queue when it returns. Getting past
    // this line also shows that the callback's exception was held back.
    threading.Notify();
    MSG msg;
    ASSERT_TRUE(::PeekMessageW(&msg, sink.Window(), kChanged, kChanged, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(msg.lParam, 9);
    EXPECT_EQ(g_callback.calls, 1);
    EXPECT_EQ(g_callback.userData, &userData);
    EXPECT_EQ(g_callback.wParam, 7u);
    EXPECT_EQ(g_callback.lParam, 9);

    // Without a message number nothing is posted; the callback still runs.
    threading.SetNotifyTarget(sink.Window(), 0);
    threading.Notify();
    // A range of 0 to 0 means no filter, so a message posted under the number 0 would be found as
    // well.
    EXPECT_FALSE(::PeekMessageW(&msg, sink.Window(), 0, 0, PM_REMOVE));
    EXPECT_EQ(g_callback.calls, 2);
}

}  // namespace
