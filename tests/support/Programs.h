#pragma once
#include <windows.h>

#include <string>

namespace testing_support {

// The program folder of the build (build/dist) with a trailing separator; the environment
// variable DRAV_PROGRAM_FOLDER names another (the 64-bit build's, build/dist-x64).
std::wstring ProgramFolder();

// Owns a started process; ends it (if still running) when it goes.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { Kill(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts "program" arguments with the given standard handles (null: none). The
    // process is put in a job that ends it when the test process ends.
    bool Start(const std::wstring& program, const std::wstring& arguments, HANDLE input, HANDLE output,
               HANDLE errors);
    bool Running() const;
    // Waits for the end; false when it has not ended within timeoutMs.
    bool Wait(unsigned long timeoutMs, DWORD& exitCode) const;
    void Kill();
    HANDLE Handle() const { return m_process; }
    DWORD Id() const { return m_id; }

private:
    HANDLE m_process = nullptr;
    HANDLE m_job = nullptr;
    DWORD m_id = 0;
};

struct ProgramRun {
    bool started = false;   // false: the process could not be created
    bool finished = false;  // false: not started, or killed after the time limit
    DWORD exitCode = 0;
    std::string output;  // standard output, as bytes
    std::string errors;  // standard error, as bytes
};

// Runs a program to its end with no input; its output goes through files so that
// nothing blocks however much it writes.
ProgramRun RunProgram(const std::wstring& program, const std::wstring& arguments, unsigned long timeoutMs);

// A command-line argument in double quotes, with inner quotes and backslashes escaped.
std::wstring Quote(const std::wstring& argument);

}  // namespace testing_support
