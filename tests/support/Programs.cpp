#include "Programs.h"

#include "TempFolder.h"
#include "util/CommandLineArgument.h"
#include "util/Handle.h"

#include <mutex>

namespace testing_support {
namespace {

HANDLE StandardFile(const std::wstring& path, bool forWriting)
{
    return ::CreateFileW(path.c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, forWriting ? CREATE_ALWAYS : OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A child inherits every inheritable handle of the test, also those another thread has
// just made for its own child, and holds them while it runs: their files then cannot be
// deleted. So the standard handles are inheritable only while their child is created.
std::mutex g_creation;

}  // namespace

std::wstring ProgramFolder()
{
#ifdef DRAV_DIST_DIR
    const std::string folder = DRAV_DIST_DIR;
    return std::wstring(folder.begin(), folder.end());
#else
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.erase(folder.find_last_of(L"\\/") + 1);
    return folder + L"..\\dist\\";
#endif
}

std::wstring Quote(const std::wstring& argument)
{
    return util::QuoteArgument(argument);
}

bool ChildProcess::Start(const std::wstring& program, const std::wstring& arguments, HANDLE input, HANDLE output,
                         HANDLE errors)
{
    Kill();
    std::wstring commandLine = Quote(program) + L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = errors;
    PROCESS_INFORMATION process{};
    const HANDLE standard[] = {input, output, errors};
    DWORD flags[3] = {};
    bool created = false;
    {
        const std::lock_guard<std::mutex> creation(g_creation);
        for (int i = 0; i < 3; ++i) {
            ::GetHandleInformation(standard[i], &flags[i]);
            ::SetHandleInformation(standard[i], HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        }
        // Under load Wine now and then fails to create a process at all: nothing has run
        // then, so it is simply created again.
        for (int attempt = 0; attempt < 3 && !created; ++attempt)
            created = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                       CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
        for (int i = 2; i >= 0; --i)
            ::SetHandleInformation(standard[i], HANDLE_FLAG_INHERIT, flags[i] & HANDLE_FLAG_INHERIT);
    }
    if (!created)
        return false;
    m_job = ::CreateJobObjectW(nullptr, nullptr);
    if (m_job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        ::SetInformationJobObject(m_job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
        ::AssignProcessToJobObject(m_job, process.hProcess);
    }
    ::ResumeThread(process.hThread);
    ::CloseHandle(process.hThread);
    m_process = process.hProcess;
    m_id = process.dwProcessId;
    return true;
}

bool ChildProcess::Running() const
{
    return m_process && ::WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT;
}

bool ChildProcess::Wait(unsigned long timeoutMs, DWORD& exitCode) const
{
    if (!m_process || ::WaitForSingleObject(m_process, timeoutMs) != WAIT_OBJECT_0)
        return false;
    return ::GetExitCodeProcess(m_process, &exitCode) != FALSE;
}

void ChildProcess::Kill()
{
    if (m_process) {
        if (Running()) {
            ::TerminateProcess(m_process, 1);
            ::WaitForSingleObject(m_process, 5000);
        }
        ::CloseHandle(m_process);
        m_process = nullptr;
    }
    if (m_job) {
        ::CloseHandle(m_job);
        m_job = nullptr;
    }
}

ProgramRun RunProgram(const std::wstring& program, const std::wstring& arguments, unsigned long timeoutMs)
{
    TempFolder folder;
    ProgramRun run;
    {
        const util::CFileHandle input(StandardFile(L"NUL", false));
        const util::CFileHandle output(StandardFile(folder.File(L"stdout"), true));
        const util::CFileHandle errors(StandardFile(folder.File(L"stderr"), true));
        ChildProcess child;
        run.started = child.Start(program, arguments, input.Get(), output.Get(), errors.Get());
        if (run.started)
            run.finished = child.Wait(timeoutMs, run.exitCode);
    }
    run.output = ReadFileBytes(folder.File(L"stdout"));
    run.errors = ReadFileBytes(folder.File(L"stderr"));
    return run;
}

}  // namespace testing_support
