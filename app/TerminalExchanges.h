#pragma once
#include "exchange/FilterSet.h"
#include "exchange/PendingUploadSet.h"

#include <string>

// The six identification texts, in the order they are shown.
struct TerminalTexts {
    std::wstring programName;
    std::wstring programVersion;
    std::wstring terminal;
    std::wstring deviceId;
    std::wstring componentVersion;
    std::wstring protocolVersion;
};

// The exchanges the command line runs. Each call is one silent exchange with the
// terminal and returns its result code; file paths come from the path values.
class ITerminalExchanges {
public:
    virtual ~ITerminalExchanges() = default;

    virtual int IdentifyTerminal(const std::wstring& port, TerminalTexts& texts) = 0;
    virtual int UploadDirectories(const std::wstring& port, const PendingUploadSet& pending,
                                  std::wstring& diagnosticText) = 0;
    virtual int DownloadJournal(const std::wstring& port, bool withIds, bool countOnly, const FilterSet& filters,
                                int overwrite) = 0;
    virtual int SetJournalFilters(const std::wstring& port, const FilterSet& filters) = 0;
    virtual int ClearJournal(const std::wstring& port) = 0;
    virtual int SetCurrentSelection(const std::wstring& port, const SelectionSet& selection) = 0;
    virtual int DownloadInfoTable(const std::wstring& port) = 0;
};
