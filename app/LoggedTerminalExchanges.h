#pragma once
#include "app/TerminalExchanges.h"
#include "exchange/ExchangeLog.h"

#include <string>

// The command line's exchanges with a line in the exchange log for each as it ends. A
// line that cannot be written changes no result: the first such failure is kept for the
// run's report and every one goes to standard error.
class CLoggedTerminalExchanges : public ITerminalExchanges {
public:
    CLoggedTerminalExchanges(ITerminalExchanges& exchanges, std::wstring dataFolder);

    int IdentifyTerminal(const std::wstring& port, std::wstring& identificationText) override;
    int UploadDirectories(const std::wstring& port, const ProjectFiles& files, const CPendingUploadSet& pending,
                          std::wstring& diagnosticText) override;
    int DownloadJournal(const std::wstring& port, const std::wstring& journalPath, bool withIds, bool countOnly,
                        const FilterSet& filters, bool overwrite) override;
    int SetJournalFilters(const std::wstring& port, const FilterSet& filters) override;
    int ClearJournal(const std::wstring& port) override;
    int SetCurrentSelection(const std::wstring& port, const SelectionSet& selection) override;
    int DownloadInfoTable(const std::wstring& port, const std::wstring& infoTablePath) override;
    std::wstring CreationFailure() const override { return m_exchanges.CreationFailure(); }
    long long LastRecords() const override { return m_exchanges.LastRecords(); }
    std::wstring IdentifiedDeviceId() const override { return m_exchanges.IdentifiedDeviceId(); }

    // Why the first line of the run could not be written; empty when all were.
    const std::wstring& LogFailure() const { return m_failure; }

private:
    template <class Exchange>
    int Logged(const std::wstring& port, ExchangeKind kind, Exchange exchange, const std::wstring* message = nullptr);

    ITerminalExchanges& m_exchanges;
    std::wstring m_dataFolder;
    std::wstring m_failure;
};
