#include "TerminalExchangesImpl.h"

#include "exchange/DirectoryUpload.h"
#include "exchange/ExchangeCodes.h"
#include "exchange/MaintenanceCommands.h"
#include "exchange/TerminalIdentity.h"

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
    return code;
}

int CTerminalExchanges::UploadDirectories(const std::wstring& port, const ProjectFiles& files,
                                          const CPendingUploadSet& pending, std::wstring& diagnosticText)
{
    CDirectoryUpload upload;
    upload.SetCaption(L"Dravlink");
    upload.SetObserver(SilentObserver());
    upload.SetPendingUploads(pending);
    const int code = upload.UploadDirectories(port, files);
    diagnosticText = upload.DiagnosticText();
    return code;
}

int CTerminalExchanges::DownloadJournal(const std::wstring& port, const std::wstring& journalPath, bool withIds,
                                        bool countOnly, const FilterSet& filters, bool overwrite)
{
    return m_journal.DownloadJournal(port, journalPath, withIds, countOnly, filters, overwrite);
}

int CTerminalExchanges::SetJournalFilters(const std::wstring& port, const FilterSet& filters)
{
    return m_journal.SetJournalFilters(port, filters);
}

int CTerminalExchanges::ClearJournal(const std::wstring& port)
{
    return ::ClearJournal(m_journal, port);
}

int CTerminalExchanges::SetCurrentSelection(const std::wstring& port, const SelectionSet& selection)
{
    return ::SetCurrentSelection(m_journal, port, selection);
}

int CTerminalExchanges::DownloadInfoTable(const std::wstring& port, const std::wstring& infoTablePath)
{
    return ::DownloadInfoTable(m_journal, port, infoTablePath);
}
