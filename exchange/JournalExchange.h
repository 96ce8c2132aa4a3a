#pragma once
#include "exchange/ExchangeObject.h"
#include "exchange/FilterSet.h"
#include "exchange/JournalArchive.h"
#include "exchange/Pause.h"

#include <windows.h>

#include <string>

class CTelecomConnection;

// Result codes of the journal exchanges besides the shared ones.
enum JournalCode : int {
    kJournalFileNotWritten = 10,
    kJournalLinesMissing = 12,
    kJournalEmpty = 50,
    kTerminalNotReady = 55,
    kTerminalProgramTooOld = 57,
};

// Fetches the terminal's scan journal, or only the number of its lines, and sets or
// clears the terminal's journal filters. One object may serve several exchanges: the
// terminal program's version is checked once, the first time filters are sent.
class CJournalExchange : public CExchangeObject {
public:
    CJournalExchange() = default;

    bool VersionAccepted() const { return m_versionAccepted; }

    // Every journal that arrives whole is first copied into this archive (none by default).
    void SetArchive(JournalArchiveSetup archive) { m_archive = std::move(archive); }
    // The journal lines the last download received.
    int LinesReceived() const { return m_received; }

    // Into the file at journalPath: the lines as received ("031" asks for them with
    // their identifier), or with countOnly the announced number alone. Only a whole
    // journal reaches the file, in one step: overwrite replaces it, otherwise the journal
    // is added after its content. After any failure the file is as it was. A whole
    // journal reaches its archive copy, durably, before the file and before "004".
    int DownloadJournal(const std::wstring& port, const std::wstring& journalPath, bool withIds, bool countOnly,
                        const FilterSet& filters, bool overwrite);

    // Connects, sends the filters (an inactive set clears them) and closes.
    int SetJournalFilters(const std::wstring& port, const FilterSet& filters);

    // The filter commands on an open link; no set, or an inactive one, clears the
    // terminal's filters. The link stays open.
    int SendFilters(CTelecomConnection& link, const FilterSet* filters);

    // Tests make the waits instant; the program keeps the wall clock.
    void SetPause(PauseFunction pause) { m_pause = std::move(pause); }

private:
    int AcceptProgramVersion(CTelecomConnection& link);
    int Download(CTelecomConnection& link, const std::wstring& journalPath, bool withIds, bool countOnly,
                 const FilterSet& filters, bool overwrite);

    bool m_versionAccepted = false;
    JournalArchiveSetup m_archive;
    int m_received = 0;
    PauseFunction m_pause = SleepPause;
};
