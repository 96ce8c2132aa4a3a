#pragma once
#include "util/AtomicFile.h"

#include <windows.h>

#include <memory>
#include <string>

// Where journal downloads leave their copies, kept for a number of days:
// "<data folder>archive\YYYY-MM-DD\HHMMSS_<name>.txt".
struct JournalArchiveSetup {
    std::wstring dataFolder;  // ends with a backslash; empty: no archive
    int days = 0;             // 0: no archive
    std::wstring name;        // the terminal's DeviceID, else its port

    bool On() const { return !dataFolder.empty() && days > 0; }
};

// The "archive" folder under a data folder, with its backslash.
std::wstring JournalArchiveFolder(const std::wstring& dataFolder);

// A text made fit for a file name: path separators, ':', wildcards, quotes and control
// characters become '_'.
std::wstring SafeFileNamePart(const std::wstring& text);

// One download's copy, received line by line and put in place durably (flushed to the
// disk and closed) by Commit. Its name is taken when it is opened, so two downloads in
// one second never share a file; until Commit succeeds no copy is left.
class CJournalArchiveCopy {
public:
    CJournalArchiveCopy() = default;
    ~CJournalArchiveCopy();
    CJournalArchiveCopy(const CJournalArchiveCopy&) = delete;
    CJournalArchiveCopy& operator=(const CJournalArchiveCopy&) = delete;

    // False when the folder or the file cannot be made.
    bool Open(const JournalArchiveSetup& setup, const SYSTEMTIME& now);
    bool Write(const std::string& bytes);
    bool Commit();

    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
    std::unique_ptr<CAtomicFile> m_file;
    bool m_committed = false;
};

// Removes the archive's copies older than the number of days before now (by the time in
// their names) and the date folders left empty; files of any other name stay.
void PruneJournalArchive(const std::wstring& dataFolder, int days, const SYSTEMTIME& now);
