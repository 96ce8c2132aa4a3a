#pragma once
#include "FleetRow.h"
#include "JournalClaims.h"
#include "catalog/ProjectFiles.h"
#include "exchange/PendingUploadSet.h"
#include "util/Handle.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CExchangeLogRun;
class CRowObserver;

// What the automatic exchange does with a terminal placed in its cradle.
struct AutoExchangeJob {
    ProjectFiles files;             // the data folder takes the journals and the log
    CPendingUploadSet directories;  // uploaded after the journal; none ticked: no upload
    bool overwriteJournal = true;   // as "OverwriteJournal"
    bool journalWithIds = false;
    int archiveDays = 0;            // as "ArchiveDays": each journal's copy in the archive; 0: none
    bool clearJournal = false;      // as "AutoClearJournal"; SetClearJournal changes it while the watch goes
    DWORD pollMs = 5000;            // between two looks at a port
};

// One watched port as the fleet window shows it.
struct AutoRow {
    FleetRow shown;        // the terminal of the last look that answered, the last cycle's result
    bool present = false;  // a terminal answered at the last look
    int cycles = 0;        // cycles begun on the port
};

// The automatic exchange: every port is looked at (identified) at the interval on a
// thread of its own; when a terminal answers where none answered at the previous look,
// that thread runs the cycle: the journal, its clear when allowed, the directories. A
// terminal that stays is not exchanged again until a look has found it away. The owner
// is told of row changes and of the end of the last thread on those threads.
class CAutoExchange {
public:
    using RowChanged = std::function<void(size_t row)>;
    using Finished = std::function<void()>;

    CAutoExchange() = default;
    // Stops and waits for every thread.
    ~CAutoExchange();
    CAutoExchange(const CAutoExchange&) = delete;
    CAutoExchange& operator=(const CAutoExchange&) = delete;

    void SetCallbacks(RowChanged rowChanged, Finished finished);

    // False while a watch goes or without ports.
    bool Start(const std::vector<std::wstring>& ports, const AutoExchangeJob& job);
    // No more looks; a cycle that runs goes on to its end.
    void EndWatch();
    // No more looks, and every running cycle ends at its next safe point.
    void Stop();
    // For the cycles that begin from now on.
    void SetClearJournal(bool clear) { m_clearJournal = clear; }
    bool StopRequested() const { return m_stop; }
    bool Watching() const { return m_watching; }
    bool Running() const { return m_active > 0; }
    void Wait();

    size_t Count() const;
    AutoRow Row(size_t row) const;

private:
    struct Work {
        CAutoExchange* owner;
        size_t row;
    };

    static DWORD WINAPI WatchThread(void* work);
    void Watch(size_t row);
    bool Look(size_t row);
    void RunCycle(size_t row);
    int DownloadJournal(size_t row, std::wstring& text, int& linesReceived);
    int ClearJournal(size_t row, int linesReceived, std::wstring& text);
    int Upload(size_t row, std::wstring& text);

    void ChangeRow(size_t row, const std::function<void(AutoRow&)>& change, bool tell = true);
    CRowObserver RowObserver(size_t row);
    bool ClaimJournalFile(const std::wstring& path, size_t row, std::wstring& holder);
    // Logs one exchange of a cycle; a log that cannot be written is told in the row's text
    // and changes no result.
    void Log(const CExchangeLogRun& run, size_t row, int code, long long records, const std::wstring& message,
             std::wstring& text);

    mutable std::mutex m_lock;
    std::vector<AutoRow> m_rows;
    AutoExchangeJob m_job;
    std::vector<Work> m_work;
    std::vector<util::CHandle> m_threads;
    CJournalClaims m_claims;
    util::CHandle m_wake{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};  // set when the watch ends
    std::atomic<int> m_active{0};
    std::atomic<bool> m_watching{false};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_clearJournal{false};
    RowChanged m_rowChanged;
    Finished m_finished;
};
