#pragma once
#include <string>

class CJournalExchange;

// A clear the automatic exchange refused: the terminal's journal is not the one that came.
enum JournalClearCode : int {
    kJournalNotCleared = 91,
};

// Clears the terminal's journal ("001") only when the terminal on the port is the one
// whose journal came and holds no line more than came (its filters cleared first, so that
// lines a filter hid count too): anything else would lose scans. On kJournalNotCleared
// the exchange's message says why.
int ClearJournalIfUnchanged(CJournalExchange& exchange, const std::wstring& port, const std::wstring& deviceId,
                            int linesReceived);
