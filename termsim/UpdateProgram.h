#pragma once
#include "LinkFrame.h"
#include "UpdateScenario.h"

#include <string>
#include <vector>

// The terminal's update program "DRAVPUSH_MOB". The terminal runs it from the restart
// after "UPD" until the first connection after an update session has ended with
// "END"; then the scanning program runs again. A session:
//   "BEG", data (a text to show), end of data          opens it
//   "SND", data "path;chunks", end of data             announces a file: answer + one more reply
//   one data string per chunk (hex), end of data       the file is saved: status pairs
//   "END"                                              ends it
// Files land in the state folder at their terminal path (TerminalPath.h).
class CUpdateProgram {
public:
    CUpdateProgram(const UpdateScenario& scenario, const std::wstring& stateFolder);

    bool Running() const { return m_running; }
    // The terminal restarted into the update program.
    void Start();
    // A new connection: a session that was not ended is dropped; after an ended one
    // the scanning program runs again.
    void Connect();

    // True for the requests it handles while it runs: CMD, DATA and END.
    bool Takes(const LinkFrame& request) const;
    // True answers OK, false NO with the reason; replies are queued for the PC.
    bool Handle(const LinkFrame& request, std::vector<std::string>& replies, std::string& reason);

private:
    enum class Stage {
        Idle,        // no session
        Beginning,   // "BEG" came, waiting for the end of its data
        Open,        // session open, no file on the way
        Announcing,  // "SND" came, waiting for "path;chunks" and the end of data
        Receiving,   // file accepted, waiting for its chunks and the end of data
    };

    bool Command(const std::string& command, std::vector<std::string>& replies, std::string& reason);
    bool Data(const std::string& text, std::string& reason);
    bool EndOfData(std::vector<std::string>& replies, std::string& reason);
    std::string Announce();
    bool SaveFile(std::string& reason);
    void DropFile();

    const UpdateScenario& m_scenario;
    std::wstring m_stateFolder;
    bool m_running = false;
    bool m_ended = false;
    Stage m_stage = Stage::Idle;
    std::vector<std::string> m_announcement;  // data strings after "SND"
    std::wstring m_target;                    // where the announced file goes
    unsigned long m_chunks = 0;               // announced
    unsigned long m_received = 0;
    std::string m_bytes;
};
