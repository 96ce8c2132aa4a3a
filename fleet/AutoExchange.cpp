/*
 * Runs a thread per port that identifies the terminal at an interval and, when one appears,
 * downloads its journal, clears it if allowed and uploads the directories. Start fills the rows
 * and the job before any thread exists; from then on the threads read m_job without a lock, while
 * rows are reached through Row and ChangeRow under m_lock. Each step returns a code and adds its
 * sentence to a common text, and RunCycle writes both to the row at the end. m_active counts the
 * threads still going, and whoever brings it to zero calls the finish callback.
 */
#include "AutoExchange.h"

#include "JournalClear.h"
#include "JournalFileName.h"
#include "RowObserver.h"
#include "exchange/DirectoryUpload.h"
#include "exchange/ExchangeCodes.h"
#include "exchange/ExchangeLog.h"
#include "exchange/JournalExchange.h"
#include "exchange/TerminalIdentity.h"

namespace {

// The text of a step that ended: its first message, or the code when it had none.
std::wstring StepText(int code, const CRowObserver& observer, const std::wstring& successText)
{
    if (code == kExchangeSuccess)
        return successText;
    return observer.FirstMessage().empty() ? L"Ошибка, код " + std::to_wstring(code) : observer.FirstMessage();
}

void Join(std::wstring& text, const std::wstring& more)
{
    // The first sentence gets no leading space; each later one is parted from the text before it
    // by one.
    text += (text.empty() ? L"" : L" ") + more;
}

}  // namespace

CAutoExchange::~CAutoExchange()
{
    // The threads hold raw pointers to this object and to entries of m_work, so they must have
    // ended before the members go.
    Stop();
    Wait();
}

void CAutoExchange::SetCallbacks(RowChanged rowChanged, Finished finished)
{
    // The threads read the callbacks without a lock, so these may be set only while nothing runs.
    m_rowChanged = std::move(rowChanged);
    m_finished = std::move(finished);
}

bool CAutoExchange::Start(const std::vector<std::wstring>& ports, const AutoExchangeJob& job)
{
    // m_active stays above zero after EndWatch until the last cycle is over, so a new watch cannot
    // begin on top of an old cycle.
    if (Running() || ports.empty())
        return false;
    // The last thread lowers m_active before it calls m_finished, so it can still be going here
    // although Running() is false. Start must therefore not be called on that thread from the
    // callback: it would wait for itself.
    Wait();
    m_threads.clear();
    m_work.clear();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_rows.assign(ports.size(), AutoRow());
        for (size_t row = 0; row < ports.size(); ++row) {
            m_rows[row].shown.port = ports[row];
            // The list is completed before the first thread starts, since each thread gets the
            // address of its entry and a later push_back could move it.
            m_work.push_back({this, row});
        }
    }
    m_claims.Clear();
    m_job = job;
    m_clearJournal = job.clearJournal;
    // The flags must be right before a thread exists: with m_watching still false, Watch would
    // return at once. The wake event is manual-reset and stays set after EndWatch, so it is reset
    // here too, or the waits between looks would not wait.
    m_stop = false;
    m_watching = true;
    ::ResetEvent(m_wake.Get());
    // Counted in full beforehand. Raised thread by thread, it could fall to zero when the first
    // thread ended early, and the finish callback would come while others were still to start.
    m_active = static_cast<int>(m_work.size());
    for (Work& work : m_work) {
        util::CHandle thread(::CreateThread(nullptr, 0, &CAutoExchange::WatchThread, &work, 0, nullptr));
        if (thread) {
            m_threads.push_back(std::move(thread));
            continue;
        }
        // A port without a thread is shown as failed and the others go on: with 3 ports and one
        // failure, the count drops by one for it and the other two threads account for the rest.
        // If this was the last one counted, the finish callback is called from Start itself.
        ChangeRow(work.row, [](AutoRow& row) {
            row.shown.state = RowState::Failed;
            row.shown.resultCode = kComponentNotCreated;
            row.shown.resultText = L"Не удалось запустить обмен: нет памяти для потока";
        });
        if (--m_active == 0 && m_finished)
            m_finished();
    }
    return true;
}

void CAutoExchange::EndWatch()
{
    // The flag goes first: a thread woken by the event must find it false, or it would look at its
    // port once more.
    m_watching = false;
    ::SetEvent(m_wake.Get());
}

void CAutoExchange::Stop()
{
    m_stop = true;
    EndWatch();
}

void CAutoExchange::Wait()
{
    // The handles stay open after the threads end, so a repeated wait returns at once. A watch
    // thread must not call this, as it would wait for itself.
    for (const util::CHandle& thread : m_threads)
        ::WaitForSingleObject(thread.Get(), INFINITE);
}

size_t CAutoExchange::Count() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_rows.size();
}

AutoRow CAutoExchange::Row(size_t row) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A copy, so the caller reads it without the lock; an index out of range gives a default row.
    return row < m_rows.size() ? m_rows[row] : AutoRow();
}

DWORD WINAPI CAutoExchange::WatchThread(void* work)
{
    const Work& mine = *static_cast<Work*>(work);
    CAutoExchange& owner = *mine.owner;
    {
        // One apartment for the thread's life: each connection's own then only nests in
        // it, instead of making and ending an apartment at every look.
        const util::CComApartment apartment;
        owner.Watch(mine.row);
    }
    // The last thread tells the owner; after that it touches nothing of the exchange.
    if (--owner.m_active == 0 && owner.m_finished)
        owner.m_finished();
    return 0;
}

void CAutoExchange::Watch(size_t row)
{
    // The first look comes at once. The wait after it lasts pollMs or until EndWatch sets the
    // event, and the time a look or cycle takes comes on top of the interval.
    while (m_watching) {
        // Presence is read before Look overwrites it. Absent then present starts a cycle, present
        // then present does not, and a single look without an answer makes the next answer count
        // as a new arrival. Testing m_watching again keeps a look that outlasted EndWatch from
        // beginning a cycle.
        const bool wasPresent = Row(row).present;
        if (Look(row) && !wasPresent && m_watching)
            RunCycle(row);
        ::WaitForSingleObject(m_wake.Get(), m_job.pollMs);
    }
}

// One identification, heard by nobody: the looks are neither shown nor logged one by one.
bool CAutoExchange::Look(size_t row)
{
    CTerminalIdentity identity;
    const bool answered = identity.IdentifyTerminal(Row(row).shown.port) == kExchangeSuccess;
    const AutoRow before = Row(row);
    // Worked out before the row is overwritten, so that an unchanged terminal does not cause a row
    // callback at every look. While the watch goes only this thread writes the row, so nothing can
    // change between this comparison and the update.
    const bool changed = before.present != answered ||
                         (answered && (before.shown.deviceId != identity.DeviceId() ||
                                       before.shown.programVersion != identity.ProgramVersion()));
    ChangeRow(row, [&](AutoRow& watched) {
        watched.present = answered;
        // Without an answer the row keeps the details of the last terminal and only its presence
        // changes.
        if (!answered)
            return;
        watched.shown.programName = identity.ProgramName();
        watched.shown.programVersion = identity.ProgramVersion();
        watched.shown.deviceId = identity.DeviceId();
        watched.shown.protocolVersion = identity.ProtocolVersion();
    }, changed);
    return answered;
}

// The steps go in turn; a failing step ends the cycle, except an empty journal (the
// directories still go) and a clear refused to keep the scans (nothing is lost).
void CAutoExchange::RunCycle(size_t row)
{
    ChangeRow(row, [](AutoRow& watched) {
        ++watched.cycles;
        FleetRow& shown = watched.shown;
        shown.state = RowState::Running;
        shown.stage.clear();
        shown.steps = shown.range = 0;
        shown.resultCode = 0;
        shown.resultText.clear();
    });
    std::wstring text;
    // A step not begun because of "Остановить" says so.
    const auto stopped = [this, &text] {
        // This adds a sentence to the text as well as answering, so it is called only where a step
        // would otherwise begin.
        if (m_stop)
            Join(text, kStoppedByOperatorText);
        return m_stop.load();
    };
    int linesReceived = 0;
    int code = DownloadJournal(row, text, linesReceived);
    const bool journalCame = code == kExchangeSuccess;
    // An empty journal counts as success for the rest of the cycle, but journalCame is already
    // false, so no clear is tried.
    if (code == kJournalEmpty)
        code = kExchangeSuccess;
    if (journalCame && m_clearJournal)
        code = stopped() ? kStoppedByOperator : ClearJournal(row, linesReceived, text);
    // After a refused clear the upload still runs, but kJournalNotCleared stays the row's code and
    // the upload's outcome shows only in the text. A stop before the clear matches neither code,
    // so the upload is skipped without a second stop sentence.
    if ((code == kExchangeSuccess || code == kJournalNotCleared) && m_job.directories.AnySelected()) {
        const int uploaded = stopped() ? kStoppedByOperator : Upload(row, text);
        if (code == kExchangeSuccess)
            code = uploaded;
    }
    // Held through the clear and the upload, so another port with the same device id can take the
    // file only once this cycle's steps are over.
    m_claims.Release(row);
    ChangeRow(row, [&](AutoRow& watched) {
        watched.shown.state = StateOf(code);
        watched.shown.resultCode = code;
        watched.shown.resultText = text;
        watched.shown.stage.clear();
    });
}

int CAutoExchange::DownloadJournal(size_t row, std::wstring& text, int& linesReceived)
{
    const AutoRow watched = Row(row);
    const std::wstring path = m_job.files.dataFolder + JournalFileName(watched.shown.deviceId);
    // Made before the claim, so that a download refused for a file already taken is logged too.
    const CExchangeLogRun run(m_job.files.dataFolder, ExchangeSource::Automatic, watched.shown.port,
                              ExchangeKind::Journal);
    CRowObserver observer = RowObserver(row);
    int code = kExchangeSuccess;
    int received = 0;
    std::wstring holder;
    if (!ClaimJournalFile(path, row, holder)) {
        observer.Message(L"Терминал с тем же DeviceID на порту " + holder + L" уже выгружает журнал в " + path + L"!",
                         L"Dravlink", MB_OK | MB_ICONERROR);
        code = kJournalFileNotWritten;
    } else {
        CJournalExchange journal;
        journal.SetCaption(L"Dravlink");
        journal.SetObserver(observer);
        // Without a device id the port stands in as the terminal's name for the archive.
        journal.SetArchive({m_job.files.dataFolder, m_job.archiveDays,
                            watched.shown.deviceId.empty() ? watched.shown.port : watched.shown.deviceId});
        code = journal.DownloadJournal(watched.shown.port, path, m_job.journalWithIds, false, FilterSet(),
                                       m_job.overwriteJournal);
        received = journal.LinesReceived();
    }
    // Success means every announced line is in the file and in its archive copy, durably.
    linesReceived = code == kExchangeSuccess ? received : -1;
    // The row names the file alone: the data folder is the project's.
    const std::wstring success = L"Журнал выгружен в " + JournalFileName(watched.shown.deviceId) + L"!";
    Join(text, code == kJournalEmpty ? L"Журнал пуст." : StepText(code, observer, success));
    Log(run, row, code, received, observer.FirstMessage(), text);
    return code;
}

int CAutoExchange::ClearJournal(size_t row, int linesReceived, std::wstring& text)
{
    const AutoRow watched = Row(row);
    const CExchangeLogRun run(m_job.files.dataFolder, ExchangeSource::Automatic, watched.shown.port,
                              ExchangeKind::ClearJournal);
    CRowObserver observer = RowObserver(row);
    observer.Stage(L"Очистка журнала");
    CJournalExchange journal;
    journal.SetCaption(L"Dravlink");
    journal.SetObserver(observer);
    // A negative count marks a download that did not succeed; there is then no count to compare
    // the journal with, and the terminal is not asked to clear anything.
    const int code = linesReceived < 0 ? kJournalNotCleared
                                       : ClearJournalIfUnchanged(journal, watched.shown.port, watched.shown.deviceId,
                                                                 linesReceived);
    Join(text, StepText(code, observer, L"Журнал терминала очищен."));
    Log(run, row, code, 0, observer.FirstMessage(), text);
    return code;
}

int CAutoExchange::Upload(size_t row, std::wstring& text)
{
    const AutoRow watched = Row(row);
    const CExchangeLogRun run(m_job.files.dataFolder, ExchangeSource::Automatic, watched.shown.port,
                              ExchangeKind::Directories);
    CRowObserver observer = RowObserver(row);
    CDirectoryUpload upload;
    upload.SetCaption(L"Dravlink");
    upload.SetObserver(observer);
    upload.SetPendingUploads(m_job.directories);
    const int code = upload.UploadDirectories(watched.shown.port, m_job.files);
    Join(text, StepText(code, observer, L"Справочники загружены успешно!"));
    Log(run, row, code, upload.RecordsSent(), observer.FirstMessage(), text);
    return code;
}

void CAutoExchange::Log(const CExchangeLogRun& run, size_t row, int code, long long records,
                        const std::wstring& message, std::wstring& text)
{
    const ExchangeLogWrite written = run.Finish(code, records, Row(row).shown.deviceId, message);
    // This can lengthen the text, so each step joins its own sentence before it calls Log.
    if (!written.written)
        Join(text, L"(Журнал обменов не записан: " + written.failure + L")");
}

CRowObserver CAutoExchange::RowObserver(size_t row)
{
    return CRowObserver(
        [this, row](const std::function<void(FleetRow&)>& change, bool tell) {
            // The observer works on a FleetRow, so its changes reach the shown part only; presence
            // and the cycle count stay with Look and RunCycle.
            ChangeRow(row, [&change](AutoRow& watched) { change(watched.shown); }, tell);
        },
        m_stop);
}

// Two terminals with one device id would write one file at the same time: the first
// keeps it for its cycle, the second fails.
bool CAutoExchange::ClaimJournalFile(const std::wstring& path, size_t row, std::wstring& holder)
{
    size_t owner = 0;
    if (m_claims.Claim(path, row, owner))
        return true;
    holder = Row(owner).shown.port;
    return false;
}

void CAutoExchange::ChangeRow(size_t row, const std::function<void(AutoRow&)>& change, bool tell)
{
    {
        // The mutex is not recursive, so change must not call Row or ChangeRow. The callback comes
        // after the lock is released, which lets the owner read the row from inside it.
        std::lock_guard<std::mutex> guard(m_lock);
        change(m_rows[row]);
    }
    if (tell && m_rowChanged)
        m_rowChanged(row);
}
