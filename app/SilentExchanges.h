#pragma once
#include "TerminalExchanges.h"

// The command line's exchanges: the real ones, each on its own exchange object with
// its messages turned off, so that an unattended run never waits for a user.
class CSilentExchanges : public ITerminalExchanges {
public:
    int IdentifyTerminal(const std::wstring& port, std::wstring& identificationText) override;
    int UploadDirectories(const std::wstring& port, const PendingUploadSet& pending,
                          std::wstring& diagnosticText) override;
    int DownloadJournal(const std::wstring& port, bool withIds, bool countOnly, const FilterSet& filters,
                        int overwrite) override;
    int SetJournalFilters(const std::wstring& port, const FilterSet& filters) override;
    int ClearJournal(const std::wstring& port) override;
    int SetCurrentSelection(const std::wstring& port, const SelectionSet& selection) override;
    int DownloadInfoTable(const std::wstring& port) override;
};
