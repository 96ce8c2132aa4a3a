/*
 * Runs each command-line exchange on an exchange object with a silent observer and hands back its
 * result code. Identification and upload build an object that lives for one call, while the
 * journal and maintenance exchanges share m_journal. Each call replaces the noted creation failure
 * and the record count, so a caller reads them before the next exchange. An identification that
 * succeeds also changes later journal downloads, whose archive name comes from its DeviceID.
 */
#include "TerminalExchangesImpl.h"

#include "exchange/DirectoryUpload.h"
#include "exchange/ExchangeCodes.h"
#include "exchange/MaintenanceCommands.h"
#include "exchange/TerminalIdentity.h"

int CTerminalExchanges::Noted(int code, const CExchangeObject& exchange)
{
    m_creationFailure = exchange.CreationFailure();
    return code;
}

CTerminalExchanges::CTerminalExchanges(JournalArchiveSetup archive) : m_archive(std::move(archive))
{
    m_journal.SetCaption(L"Dravlink");
    m_journal.SetObserver(SilentObserver());
}

int CTerminalExchanges::IdentifyTerminal(const std::wstring& port, std::wstring& identificationText)
{
    CTerminalIdentity identity;
    identity.SetObserver(SilentObserver());
    m_records = 0;
    const int code = identity.IdentifyTerminal(port);
    // On any other code the caller's text and an earlier DeviceID stay as they were.
    if (code == kExchangeSuccess) {
        identificationText = FormatTerminalIdentity(identity, DeviceIdLabel::DeviceId);
        m_deviceId = identity.DeviceId();
    }
    return Noted(code, identity);
}

int CTerminalExchanges::UploadDirectories(const std::wstring& port, const ProjectFiles& files,
                                          const CPendingUploadSet& pending, std::wstring& diagnosticText)
{
    CDirectoryUpload upload;
    upload.SetCaption(L"Dravlink");
    upload.SetObserver(SilentObserver());
    upload.SetPendingUploads(pending);
    // Noted has to run before the diagnostic is chosen below, which reads the m_creationFailure it
    // sets.
    const int code = Noted(upload.UploadDirectories(port, files), upload);
    m_records = upload.RecordsSent();
    diagnosticText = m_creationFailure.empty() ? upload.DiagnosticText() : m_creationFailure;
    return code;
}

int CTerminalExchanges::DownloadJournal(const std::wstring& port, const std::wstring& journalPath, bool withIds,
                                        bool countOnly, const FilterSet& filters, bool overwrite)
{
    // Works on a copy, so m_archive keeps the name it was given; with port COM3 and no
    // identification yet, the copy's name is COM3.
    JournalArchiveSetup archive = m_archive;
    archive.name = m_deviceId.empty() ? port : m_deviceId;
    m_journal.SetArchive(archive);
    const int code = m_journal.DownloadJournal(port, journalPath, withIds, countOnly, filters, overwrite);
    m_records = m_journal.LinesReceived();
    return Noted(code, m_journal);
}

int CTerminalExchanges::SetJournalFilters(const std::wstring& port, const FilterSet& filters)
{
    m_records = 0;
    return Noted(m_journal.SetJournalFilters(port, filters), m_journal);
}

int CTerminalExchanges::ClearJournal(const std::wstring& port)
{
    m_records = 0;
    // The leading :: is needed: without it the member of the same name hides the free function.
    return Noted(::ClearJournal(m_journal, port), m_journal);
}

int CTerminalExchanges::SetCurrentSelection(const std::wstring& port, const SelectionSet& selection)
{
    m_records = 0;
    return Noted(::SetCurrentSelection(m_journal, port, selection), m_journal);
}

int CTerminalExchanges::DownloadInfoTable(const std::wstring& port, const std::wstring& infoTablePath)
{
    m_records = 0;
    return Noted(::DownloadInfoTable(m_journal, port, infoTablePath), m_journal);
}
