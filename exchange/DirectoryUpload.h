#pragma once
#include "exchange/ExchangeObject.h"
#include "exchange/PendingUploadSet.h"
#include "exchange/Pause.h"

#include <windows.h>

#include <string>

class CTelecomConnection;
struct DirectoryKindInfo;
struct ProjectFiles;

// Result codes of the upload besides the shared ones and the per-directory open and
// read failures.
enum UploadCode : int {
    kSynchronisationTimedOut = 5,
    kSynchronisationReplyMalformed = 110,
    kTerminalRefusalBase = 200,  // + the terminal's own code
};

// Sends the ticked directory files to the terminal in one exchange and waits until
// the terminal has taken them over.
class CDirectoryUpload : public CExchangeObject {
public:
    CDirectoryUpload() = default;

    void Select(DirectoryKind directory) { m_pending.Set(directory); }
    void SetPendingUploads(const CPendingUploadSet& pending) { m_pending = pending; }
    const CPendingUploadSet& PendingUploads() const { return m_pending; }
    bool AnySelected() const { return m_pending.AnySelected(); }

    // The whole exchange for the pending directories, read from the given project's
    // files; the port text reaches the component unchanged. Each directory's flag is
    // cleared when it is taken in hand.
    int UploadDirectories(const std::wstring& port, const ProjectFiles& files);

    // One text as consecutive data strings of at most chunkLength characters; a text
    // whose length is a multiple of chunkLength ends with an empty string. Returns 0,
    // or 4 at the first string not taken.
    int SendInChunks(size_t chunkLength, const std::wstring& text, CTelecomConnection& link, bool step);

    // The directory records the last upload sent, one per line of its files.
    int RecordsSent() const { return m_recordsSent; }

    // The terminal's text when it refused the take-over; empty otherwise.
    const std::wstring& DiagnosticText() const { return m_diagnosticText; }

    // Tests make the waits instant; the program keeps the wall clock.
    void SetPause(PauseFunction pause) { m_pause = std::move(pause); }

private:
    int SendDirectory(const DirectoryKindInfo& directory, const std::wstring& path, CTelecomConnection& link);
    int WaitForSynchronisation(CTelecomConnection& link);
    int Refused(const std::wstring& reply);

    CPendingUploadSet m_pending;
    std::wstring m_diagnosticText;
    int m_recordsSent = 0;
    PauseFunction m_pause = SleepPause;
};
