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

CTerminalExchanges::CTerminalExchanges()
{
    m_journal.SetCaption(L"Dravlink");
    m_journal.SetObserver(SilentObserver());
}

int CTerminalExchanges::IdentifyTerminal(const std::wstring& port, std::wstring& identificationText)
{
    CTerminalIdentity identity;
    identity.SetObserver(SilentObserver());
    const int code = identity.IdentifyTerminal(port);
    if (code == kExchangeSuccess)
        identificationText = FormatTerminalIdentity(identity, DeviceIdLabel::DeviceId);
    return Noted(code, identity);
}

int CTerminalExchanges::UploadDirectories(const std::wstring& port, const ProjectFiles& files,
                                          const CPendingUploadSet& pending, std::wstring& diagnosticText)
{
    CDirectoryUpload upload;
    upload.SetCaption(L"Dravlink");
    upload.SetObserver(SilentObserver());
    upload.SetPendingUploads(pending);
    const int code = Noted(upload.UploadDirectories(port, files), upload);
    diagnosticText = m_creationFailure.empty() ? upload.DiagnosticText() : m_creationFailure;
    return code;
}

int CTerminalExchanges::DownloadJournal(const std::wstring& port, const std::wstring& journalPath, bool withIds,
                                        bool countOnly, const FilterSet& filters, bool overwrite)
{
    return Noted(m_journal.DownloadJournal(port, journalPath, withIds, countOnly, filters, overwrite), m_journal);
}

int CTerminalExchanges::SetJournalFilters(const std::wstring& port, const FilterSet& filters)
{
    return Noted(m_journal.SetJournalFilters(port, filters), m_journal);
}

int CTerminalExchanges::ClearJournal(const std::wstring& port)
{
    return Noted(::ClearJournal(m_journal, port), m_journal);
}

int CTerminalExchanges::SetCurrentSelection(const std::wstring& port, const SelectionSet& selection)
{
    return Noted(::SetCurrentSelection(m_journal, port, selection), m_journal);
}

int CTerminalExchanges::DownloadInfoTable(const std::wstring& port, const std::wstring& infoTablePath)
{
    return Noted(::DownloadInfoTable(m_journal, port, infoTablePath), m_journal);
}
