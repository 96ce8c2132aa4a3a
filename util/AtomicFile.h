#pragma once
#include "util/Handle.h"

#include <string>

// A file written under a temporary name beside its target and put in the target's place
// in one step, so that a failure, or the process ending half-way, never leaves a
// half-written target. Temporary names are "~dl" + eight hex digits + ".tmp" and serve
// nothing else: the leftovers of a process that ended before its move are deleted when
// the next file is started in that folder (one still being written is locked against it).
class CAtomicFile {
public:
    explicit CAtomicFile(std::wstring target);
    // Deletes the temporary file unless it became the target.
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Creates the temporary file; false when it cannot be created.
    bool Open();
    // Buffered, so a full disk may show only at Replace or Append; false once anything
    // could not be written.
    bool Write(const std::string& bytes);
    // Puts what was written in the target's place.
    bool Replace();
    // Puts the target's present content (none when it does not exist) followed by what
    // was written in the target's place.
    bool Append();

private:
    bool Flush();
    bool Close();

    std::wstring m_target;
    std::wstring m_path;
    util::CFileHandle m_file;
    std::string m_buffer;
    bool m_failed = false;
    bool m_kept = false;
};

// Writes the whole content to a temporary file beside the target and only then puts it in
// the target's place. False when the target could not be replaced; the old target is then
// untouched.
bool WriteFileAtomically(const std::wstring& path, const std::string& content);
