#pragma once
#include "FleetRow.h"
#include "JournalClaims.h"
#include "catalog/ProjectFiles.h"
#include "exchange/PendingUploadSet.h"
#include "util/Handle.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class CRowObserver;

enum class FleetOperation { Identify, Upload, DownloadJournals };

// What one run does on its rows.
struct FleetJob {
    FleetOperation operation = FleetOperation::Identify;
    ProjectFiles files;             // the project whose directories go and whose data folder takes the journals
    CPendingUploadSet directories;  // Upload: the directories sent to every terminal
    bool overwriteJournal = true;   // DownloadJournals: as the "OverwriteJournal" setting
    bool journalWithIds = false;    // DownloadJournals: "031" instead of "021"
};

// The terminals on several ports and the exchanges run on them at once: each row of
// a run on its own worker thread, with its own connection and component instance, so
// that one terminal that fails or hangs holds up no other. Rows change only between
// runs; during one, each worker writes its own row and the owner is told through
// the callbacks, on the worker's thread.
class CFleet {
public:
    using RowChanged = std::function<void(size_t row)>;
    using Finished = std::function<void()>;

    CFleet() = default;
    // Asks a run still going to stop and waits for its workers.
    ~CFleet();
    CFleet(const CFleet&) = delete;
    CFleet& operator=(const CFleet&) = delete;

    void SetCallbacks(RowChanged rowChanged, Finished finished);
    // The days a journal's archive copy is kept ("ArchiveDays"); 0, the default: no copy.
    void SetArchiveDays(int days) { m_archiveDays = days; }

    // False while a run goes, or when the port is already listed (compared ignoring case).
    bool AddPort(const std::wstring& port);
    bool RemovePort(size_t row);
    bool SetTicked(size_t row, bool ticked);

    size_t Count() const;
    FleetRow Row(size_t row) const;

    // Identify runs on every row and ticks those that answered; the other operations on
    // the ticked rows. False when a run goes already or there is no row to run on.
    bool Start(const FleetJob& job);
    // Every exchange of the run ends at its next safe point.
    void Stop() { m_stop = true; }
    bool StopRequested() const { return m_stop; }
    bool Running() const { return m_active > 0; }
    // Returns once every worker of the last run has ended.
    void Wait();

private:
    struct Work {
        CFleet* fleet;
        size_t row;
    };
    // What the exchange log says of a row's exchange besides its code.
    struct Outcome {
        long long records = 0;
        std::wstring deviceId;  // identified by this run
    };

    static DWORD WINAPI WorkerThread(void* work);
    void RunRow(size_t row);
    int Identify(size_t row, CRowObserver& observer, Outcome& outcome);
    int Upload(size_t row, CRowObserver& observer, Outcome& outcome);
    int DownloadJournal(size_t row, CRowObserver& observer, std::wstring& successText, Outcome& outcome);

    // Changes a row under the lock and tells the owner unless told not to.
    void ChangeRow(size_t row, const std::function<void(FleetRow&)>& change, bool tell = true);
    bool ClaimJournalFile(const std::wstring& path, size_t row, std::wstring& holder);

    mutable std::mutex m_lock;
    std::vector<FleetRow> m_rows;
    FleetJob m_job;
    std::vector<Work> m_work;
    std::vector<util::CHandle> m_threads;
    CJournalClaims m_claims;
    std::atomic<int> m_active{0};
    std::atomic<bool> m_stop{false};
    int m_archiveDays = 0;
    RowChanged m_rowChanged;
    Finished m_finished;
};
