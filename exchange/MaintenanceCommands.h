#pragma once
#include "exchange/ExchangeObject.h"
#include "exchange/FilterSet.h"

#include <string>

// Short exchanges of unattended operation. They use only the show-messages flag and
// the caption of the exchange object they run on.

enum MaintenanceCode : int {
    kInfoTableFileNotWritten = 69,
};

// Empties the terminal's scan journal.
int ClearJournal(CExchangeObject& exchange, const std::wstring& port);

// Sets the terminal's current operation, employee, address and document, each only
// when given.
int SetCurrentSelection(CExchangeObject& exchange, const std::wstring& port, const SelectionSet& selection);

// Writes the terminal's info table into the file at infoTablePath, replacing it.
int DownloadInfoTable(CExchangeObject& exchange, const std::wstring& port, const std::wstring& infoTablePath);
