#pragma once
#include "app/TerminalExchanges.h"
#include "exchange/JournalExchange.h"

// The command line's exchanges on the real exchange objects, every one silent. One
// journal object serves the whole run, so the terminal program's version is checked
// once; the short maintenance exchanges run on it too. A journal that arrives whole is
// archived as the setup says, under the DeviceID once the run has identified the terminal.
class CTerminalExchanges : public ITerminalExchanges {
public:
    explicit CTerminalExchanges(JournalArchiveSetup archive = JournalArchiveSetup());

    int IdentifyTerminal(const std::wstring& port, std::wstring& identificationText) override;
    int UploadDirectories(const std::wstring& port, const ProjectFiles& files, const CPendingUploadSet& pending,
                          std::wstring& diagnosticText) override;
    int DownloadJournal(const std::wstring& port, const std::wstring& journalPath, bool withIds, bool countOnly,
                        const FilterSet& filters, bool overwrite) override;
    int SetJournalFilters(const std::wstring& port, const FilterSet& filters) override;
    int ClearJournal(const std::wstring& port) override;
    int SetCurrentSelection(const std::wstring& port, const SelectionSet& selection) override;
    int DownloadInfoTable(const std::wstring& port, const std::wstring& infoTablePath) override;
    std::wstring CreationFailure() const override { return m_creationFailure; }
    long long LastRecords() const override { return m_records; }
    std::wstring IdentifiedDeviceId() const override { return m_deviceId; }

private:
    // Keeps the exchange's creation failure for CreationFailure and returns the code.
    int Noted(int code, const CExchangeObject& exchange);

    CJournalExchange m_journal;
    JournalArchiveSetup m_archive;
    std::wstring m_creationFailure;
    std::wstring m_deviceId;
    long long m_records = 0;
};
