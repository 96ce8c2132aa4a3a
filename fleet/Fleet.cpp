/*
 * Keeps the list of ports and runs one operation on them at once, with a thread for each row that
 * takes part. Start marks the rows, stores the job and hands each thread an entry of m_work;
 * RunRow then performs the operation, logs it and writes the result to the row. Workers address
 * rows by index, so the list may be edited only between runs. Rows are shared under m_lock, while
 * the job is read without a lock because it stays unchanged until the workers have ended. The
 * worker that brings m_active to zero calls the finish callback.
 */
#include "Fleet.h"

#include "JournalFileName.h"
#include "RowObserver.h"
#include "exchange/DirectoryUpload.h"
#include "exchange/ExchangeCodes.h"
#include "exchange/ExchangeLog.h"
#include "exchange/JournalExchange.h"
#include "exchange/TerminalIdentity.h"

#include <windows.h>

namespace {

std::wstring Upper(std::wstring text)
{
    // Works in place on the function's own copy; the length is passed, so an empty text is skipped
    // rather than converted.
    if (!text.empty())
        ::CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

ExchangeKind KindOf(FleetOperation operation)
{
    switch (operation) {
    case FleetOperation::Upload:
        return ExchangeKind::Directories;
    case FleetOperation::DownloadJournals:
        return ExchangeKind::Journal;
    default:
        return ExchangeKind::Identification;
    }
}

}  // namespace

CFleet::~CFleet()
{
    // Workers reach this object through raw pointers in m_work, so none may outlive it.
    Stop();
    Wait();
}

void CFleet::SetCallbacks(RowChanged rowChanged, Finished finished)
{
    // Workers read the callbacks without a lock, so they may be set only between runs.
    m_rowChanged = std::move(rowChanged);
    m_finished = std::move(finished);
}

bool CFleet::AddPort(const std::wstring& port)
{
    if (Running() || port.empty())
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    // Both sides are upper-cased, so "com3" is refused when "COM3" is listed. Two rows for one
    // port would put two workers on it in the same run.
    for (const FleetRow& row : m_rows)
        if (Upper(row.port) == Upper(port))
            return false;
    FleetRow row;
    row.port = port;
    m_rows.push_back(row);
    return true;
}

bool CFleet::RemovePort(size_t row)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Erasing moves the later rows up the list: with row 1 gone, row 2 becomes row 1. A worker
    // still going would then write its result to another port's row.
    if (Running() || row >= m_rows.size())
        return false;
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(row));
    return true;
}

bool CFleet::SetTicked(size_t row, bool ticked)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (Running() || row >= m_rows.size())
        return false;
    m_rows[row].ticked = ticked;
    return true;
}

size_t CFleet::Count() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_rows.size();
}

FleetRow CFleet::Row(size_t row) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Returns a copy taken under the lock; an index out of range gives a default row.
    return row < m_rows.size() ? m_rows[row] : FleetRow();
}

bool CFleet::Start(const FleetJob& job)
{
    if (Running())
        return false;
    // The last worker lowers m_active before it calls m_finished, so it may still be going
    // although Running() is false. A worker must not call Start from that callback, as it would
    // wait for itself.
    Wait();
    m_threads.clear();
    m_work.clear();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (size_t row = 0; row < m_rows.size(); ++row) {
            if (job.operation != FleetOperation::Identify && !m_rows[row].ticked)
                continue;
            // Written directly under the lock, so no row callback tells of this reset.
            FleetRow& shown = m_rows[row];
            shown.state = RowState::Running;
            shown.stage.clear();
            shown.steps = shown.range = 0;
            shown.resultCode = 0;
            shown.resultText.clear();
            m_work.push_back({this, row});
        }
    }
    // No row has been changed in this case, since rows are reset only as they are taken into the
    // work.
    if (m_work.empty())
        return false;
    m_job = job;
    m_stop = false;
    m_claims.Clear();
    // Set to the full number before the first thread starts, so that a worker that ends quickly
    // cannot bring it to zero while others are still to be created. m_work is complete by now as
    // well, and the addresses given to the threads stay valid.
    m_active = static_cast<int>(m_work.size());
    for (Work& work : m_work) {
        util::CHandle thread(::CreateThread(nullptr, 0, &CFleet::WorkerThread, &work, 0, nullptr));
        if (thread) {
            m_threads.push_back(std::move(thread));
            continue;
        }
        // A row whose thread could not be created fails alone. It still has to be taken off the
        // count, or Running() would stay true for good; if it is the last one counted, the finish
        // callback comes from Start itself.
        ChangeRow(work.row, [](FleetRow& row) {
            row.state = RowState::Failed;
            row.resultCode = kComponentNotCreated;
            row.resultText = L"Не удалось запустить обмен: нет памяти для потока";
        });
        if (--m_active == 0 && m_finished)
            m_finished();
    }
    return true;
}

void CFleet::Wait()
{
    // Ended threads leave their handles signalled, so waiting again returns at once. A worker must
    // not call this, as its own handle is in the list.
    for (const util::CHandle& thread : m_threads)
        ::WaitForSingleObject(thread.Get(), INFINITE);
}

DWORD WINAPI CFleet::WorkerThread(void* work)
{
    const Work& mine = *static_cast<Work*>(work);
    CFleet& fleet = *mine.fleet;
    fleet.RunRow(mine.row);
    // The last worker tells the owner; after that it touches nothing of the fleet.
    if (--fleet.m_active == 0 && fleet.m_finished)
        fleet.m_finished();
    return 0;
}

void CFleet::RunRow(size_t row)
{
    CRowObserver observer(
        [this, row](const std::function<void(FleetRow&)>& change, bool tell) { ChangeRow(row, change, tell); }, m_stop);
    const CExchangeLogRun log(m_job.files.dataFolder, ExchangeSource::Fleet, Row(row).port, KindOf(m_job.operation));
    std::wstring successText = L"Нет ошибок";
    int code = kExchangeSuccess;
    // It stays empty where the operation finds nothing out: an upload logs its records but no
    // device id, because it does not identify the terminal.
    Outcome outcome;
    switch (m_job.operation) {
    case FleetOperation::Identify:
        code = Identify(row, observer, outcome);
        break;
    case FleetOperation::Upload:
        code = Upload(row, observer, outcome);
        successText = L"Справочники загружены успешно!";
        break;
    case FleetOperation::DownloadJournals:
        code = DownloadJournal(row, observer, successText, outcome);
        break;
    }
    std::wstring text = successText;
    if (code != kExchangeSuccess)
        text = observer.FirstMessage().empty() ? L"Ошибка, код " + std::to_wstring(code) : observer.FirstMessage();
    // The identification's own message does not say which of the many ports fell silent.
    const std::wstring port = Row(row).port;
    // The port is added only when the text does not name one yet, so a message with "(порт COM3)"
    // in it stays as it is.
    if (code == kTerminalNotAnswering && text.find(L"(порт ") == std::wstring::npos)
        text += L" (порт " + port + L")";
    // The row shows a log that could not be written; its code stays.
    const ExchangeLogWrite logged = log.Finish(code, outcome.records, outcome.deviceId, text);
    // Added after Finish, so it reaches the row's text but not the logged one.
    if (!logged.written)
        text += L" " + logged.failure;
    const bool identify = m_job.operation == FleetOperation::Identify;
    ChangeRow(row, [&](FleetRow& shown) {
        shown.state = StateOf(code);
        shown.resultCode = code;
        shown.resultText = text;
        // Only the search sets ticks: a terminal that did not answer loses its tick and is left
        // out of the next upload or download. The other operations leave ticks alone, so a failed
        // row can be run again as it is.
        if (identify)
            shown.ticked = code == kExchangeSuccess;
    });
}

int CFleet::Identify(size_t row, CRowObserver& observer, Outcome& outcome)
{
    CTerminalIdentity identity;
    identity.SetObserver(observer);
    const int code = identity.IdentifyTerminal(Row(row).port);
    // On failure the row keeps the details found by an earlier run, while the outcome's device id
    // stays empty and the log does not name a terminal that did not answer.
    if (code == kExchangeSuccess) {
        outcome.deviceId = identity.DeviceId();
        ChangeRow(row, [&identity](FleetRow& shown) {
            shown.programName = identity.ProgramName();
            shown.programVersion = identity.ProgramVersion();
            shown.deviceId = identity.DeviceId();
            shown.protocolVersion = identity.ProtocolVersion();
        });
    }
    return code;
}

int CFleet::Upload(size_t row, CRowObserver& observer, Outcome& outcome)
{
    CDirectoryUpload upload;
    upload.SetCaption(L"Dravlink");
    upload.SetObserver(observer);
    upload.SetPendingUploads(m_job.directories);
    const int code = upload.UploadDirectories(Row(row).port, m_job.files);
    // Taken whatever the code is, so a failed upload is logged with its count too.
    outcome.records = upload.RecordsSent();
    return code;
}

// The journal goes into a file named after the terminal that answers now, so the
// terminal is identified first: the one in the slot may have changed since "Найти".
int CFleet::DownloadJournal(size_t row, CRowObserver& observer, std::wstring& successText, Outcome& outcome)
{
    // Any non-zero code ends the download here, which relies on kExchangeSuccess being 0.
    if (const int code = Identify(row, observer, outcome))
        return code;
    // A stop asked for during the identification is caught before the file is claimed. The message
    // is needed because RunRow takes a failure's text from the observer.
    if (observer.StopRequested()) {
        observer.Message(kStoppedByOperatorText, L"Dravlink", MB_OK | MB_ICONWARNING);
        return kStoppedByOperator;
    }
    // Read after Identify has updated the row, so the file name carries the id found in this run.
    const FleetRow identified = Row(row);
    const std::wstring path = m_job.files.dataFolder + JournalFileName(identified.deviceId);
    std::wstring holder;
    if (!ClaimJournalFile(path, row, holder)) {
        observer.Message(L"Терминал с тем же DeviceID на порту " + holder + L" уже выгружает журнал в " + path +
                             L"!",
                         L"Dravlink", MB_OK | MB_ICONERROR);
        return kJournalFileNotWritten;
    }
    CJournalExchange journal;
    journal.SetCaption(L"Dravlink");
    journal.SetObserver(observer);
    journal.SetArchive({m_job.files.dataFolder, m_archiveDays,
                        identified.deviceId.empty() ? identified.port : identified.deviceId});
    // Set before the download's result is known, which does no harm: RunRow replaces it with the
    // observer's message or the code on failure.
    successText = L"Журнал выгружен в " + path + L"!";
    const int code = journal.DownloadJournal(identified.port, path, m_job.journalWithIds, false, FilterSet(),
                                             m_job.overwriteJournal);
    outcome.records = journal.LinesReceived();
    return code;
}

// Two terminals with one device id would write one file at the same time: the first
// keeps it for the run, the second fails.
bool CFleet::ClaimJournalFile(const std::wstring& path, size_t row, std::wstring& holder)
{
    // With one device id on COM3 and COM5, the first to claim goes on and the other fails with the
    // first one's port in its message. Rows do not give their claims back; the next Start clears
    // them all.
    size_t owner = 0;
    if (m_claims.Claim(path, row, owner))
        return true;
    holder = Row(owner).port;
    return false;
}

void CFleet::ChangeRow(size_t row, const std::function<void(FleetRow&)>& change, bool tell)
{
    {
        // The lock covers the change alone. The change must not call Row, which takes the same
        // non-recursive mutex, whereas the callback runs after the release and may do so.
        std::lock_guard<std::mutex> guard(m_lock);
        change(m_rows[row]);
    }
    if (tell && m_rowChanged)
        m_rowChanged(row);
}
