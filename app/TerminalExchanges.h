#pragma once
#include "catalog/ProjectFiles.h"
#include "exchange/FilterSet.h"
#include "exchange/PendingUploadSet.h"

#include <string>

// The exchanges the command line runs. Each call is one silent exchange with the
// terminal and returns its result code; it is handed the files it reads or writes.
class ITerminalExchanges {
public:
    virtual ~ITerminalExchanges() = default;

    // On success the identification as it is written to the identification file.
    virtual int IdentifyTerminal(const std::wstring& port, std::wstring& identificationText) = 0;
    virtual int UploadDirectories(const std::wstring& port, const ProjectFiles& files,
                                  const CPendingUploadSet& pending, std::wstring& diagnosticText) = 0;
    virtual int DownloadJournal(const std::wstring& port, const std::wstring& journalPath, bool withIds,
                                bool countOnly, const FilterSet& filters, bool overwrite) = 0;
    virtual int SetJournalFilters(const std::wstring& port, const FilterSet& filters) = 0;
    virtual int ClearJournal(const std::wstring& port) = 0;
    virtual int SetCurrentSelection(const std::wstring& port, const SelectionSet& selection) = 0;
    virtual int DownloadInfoTable(const std::wstring& port, const std::wstring& infoTablePath) = 0;

    // After an exchange that ended with 1 or 2: what failed to create the component, with
    // its HRESULT.
    virtual std::wstring CreationFailure() const { return std::wstring(); }

    // After an exchange: the directory records it sent or the journal lines it received.
    virtual long long LastRecords() const { return 0; }
    // The DeviceID of the terminal this run identified; empty before.
    virtual std::wstring IdentifiedDeviceId() const { return std::wstring(); }
};
