#pragma once
#include <windows.h>

#include <string>

// Writes the whole content to a temporary file beside the target and only then puts it in
// the target's place, so that a failure never leaves a half-written target. False when the
// target could not be replaced; the old target is then untouched.
bool WriteFileAtomically(const std::wstring& path, const std::string& content);

// Puts a finished file (beside the target) in the target's place so that a power cut leaves
// one or the other whole: the file's data is flushed to the disk first, then it is moved
// with write-through. False, and the target untouched, when either step fails; the finished
// file then stays where it was, for the caller to delete.
bool ReplaceFileDurably(const std::wstring& finished, const std::wstring& target);

namespace util {

// The two system calls of ReplaceFileDurably, for tests to watch or fail.
struct DurableReplaceCalls {
    BOOL(WINAPI* flush)(HANDLE file) = ::FlushFileBuffers;
    BOOL(WINAPI* move)(LPCWSTR from, LPCWSTR to, DWORD flags) = ::MoveFileExW;
};
DurableReplaceCalls& DurableReplaceSeam();

}  // namespace util
