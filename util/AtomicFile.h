#pragma once
#include "util/Handle.h"

#include <windows.h>

#include <string>

// A file written under a temporary name beside its target and put in the target's place
// in one step (ReplaceFileDurably), so that a failure, the process ending half-way or a
// power cut never leaves a half-written target. Temporary names are "~dl" + eight hex digits + ".tmp" and serve
// nothing else: the leftovers of a process that ended before its move are deleted when
// the next file is started in that folder (one still being written or moved is locked
// against it).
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

// Copies a file so that the target is never a part of it: the copy is made under a
// temporary name beside the target and put in place by ReplaceFileDurably. False, and the
// target untouched, when the source cannot be read or the copy cannot be made or moved.
bool CopyFileAtomically(const std::wstring& source, const std::wstring& target);

// Puts a finished file (beside the target) in the target's place so that a power cut leaves
// one or the other whole: the file's data is flushed to the disk first, then it is moved
// with write-through. A target open in another program for a moment holds up the move for
// at most two seconds. False, and the target untouched, when either step fails; the
// finished file then stays where it was, for the caller to delete.
bool ReplaceFileDurably(const std::wstring& finished, const std::wstring& target);

namespace util {

// The two system calls of ReplaceFileDurably, for tests to watch or fail.
struct DurableReplaceCalls {
    BOOL(WINAPI* flush)(HANDLE file) = ::FlushFileBuffers;
    BOOL(WINAPI* move)(LPCWSTR from, LPCWSTR to, DWORD flags) = ::MoveFileExW;
};
DurableReplaceCalls& DurableReplaceSeam();

}  // namespace util
