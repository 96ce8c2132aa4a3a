#pragma once
#include "LinkFrame.h"
#include "util/Handle.h"

#include <string>

// One line per frame: "HH:MM:SS.mmm DIR SEQ VERB[ PAYLOAD]" with DIR "PC" for what the
// PC sent and "T" for the terminal's answers, the payload escaped as on the link. Lines
// are buffered: the server flushes before it answers and before it waits, so the file
// is whole whenever the PC could look at it.
class CTranscript {
public:
    // Truncates the file; without a file nothing is logged.
    bool Open(const std::wstring& path);
    void Log(const char* direction, const LinkFrame& frame);
    void Flush();

private:
    // A write that failed (a full disk) ends the transcript, said once on standard error.
    void Fail();

    util::CStdFile m_file;
    std::string m_line;
};
