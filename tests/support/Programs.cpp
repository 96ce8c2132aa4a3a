/*
 * Launches child processes for tests under control: the command line is quoted, only the chosen
 * standard handles are passed on, and the process is tied to a job before its first instruction
 * runs. RunProgram builds on ChildProcess: it sends output and errors to files in a temporary
 * folder, waits, and reads them back once the child and the file handles are gone. A ChildProcess
 * holds one process at a time, so Start first ends the previous one, and Kill can be called
 * repeatedly.
 */
#include "Programs.h"

#include "TempFolder.h"
#include "util/CommandLineArgument.h"
#include "util/Handle.h"

#include <algorithm>
#include <vector>

namespace testing_support {
namespace {

HANDLE StandardFile(const std::wstring& path, bool forWriting)
{
    return ::CreateFileW(path.c_str(), forWriting ? GENERIC_WRITE : GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, forWriting ? CREATE_ALWAYS : OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A child would inherit every inheritable handle of the test, also those another thread
// has just opened (the C runtime's files are inheritable), and hold them while it runs:
// their files then could be neither replaced nor deleted. So a child gets its standard
// handles and nothing else.
class InheritedHandles {
public:
    explicit InheritedHandles(std::vector<HANDLE> handles) : m_handles(std::move(handles))
    {
        if (m_handles.empty())
            return;
        // With a null list the first call only reports the buffer size needed; its failure is
        // expected and not checked.
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        m_buffer.resize(size);
        m_list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(m_buffer.data());
        m_ready = ::InitializeProcThreadAttributeList(m_list, 1, 0, &size) &&
                  ::UpdateProcThreadAttribute(m_list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, m_handles.data(),
                                              m_handles.size() * sizeof(HANDLE), nullptr, nullptr);
    }
    ~InheritedHandles()
    {
        if (m_ready)
            ::DeleteProcThreadAttributeList(m_list);
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;

    // Null both when there was nothing to inherit and when the setup failed; Start tells the two
    // apart by whether its own handle vector is empty.
    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return m_ready ? m_list : nullptr; }

private:
    // The attribute list points into this vector rather than copying the handles, so it must stay
    // unchanged as long as the list is in use.
    std::vector<HANDLE> m_handles;
    std::vector<char> m_buffer;
    LPPROC_THREAD_ATTRIBUTE_LIST m_list = nullptr;
    bool m_ready = false;
};

}  // namespace

std::wstring ProgramFolder()
{
    // The smoke tests of the 64-bit build run the tests of the 32-bit one on its folder.
    wchar_t other[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"DRAV_PROGRAM_FOLDER", other, MAX_PATH);
    // A result of 0 means unset or empty; MAX_PATH or more means the value did not fit, and the
    // buffer is then not used.
    if (length > 0 && length < MAX_PATH)
        return std::wstring(other) + (other[length - 1] == L'\\' ? L"" : L"\\");
#ifdef DRAV_DIST_DIR
    const std::string folder = DRAV_DIST_DIR;
    return std::wstring(folder.begin(), folder.end());
#else
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    // Keeps the last separator: "C:\b\tests\t.exe" becomes "C:\b\tests\", and the result is
    // "C:\b\tests\..\dist\".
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
    // The arguments are appended as they are, so the caller quotes those that need it.
    // CreateProcessW may write to its command line, hence a mutable string.
    std::wstring commandLine = Quote(program) + L" " + arguments;
    std::vector<HANDLE> standard;
    // Output and errors may be the same handle, which is listed once. Handles in the list must
    // also be inheritable, so the flag is set here and cleared again after the launch, whether or
    // not it succeeded.
    for (const HANDLE handle : {input, output, errors})
        if (handle && handle != INVALID_HANDLE_VALUE &&
            std::find(standard.begin(), standard.end(), handle) == standard.end()) {
            ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
            standard.push_back(handle);
        }
    const InheritedHandles inherited(standard);
    if (!standard.empty() && !inherited.List())
        return false;
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input;
    startup.StartupInfo.hStdOutput = output;
    startup.StartupInfo.hStdError = errors;
    startup.lpAttributeList = inherited.List();
    PROCESS_INFORMATION process{};
    bool created = false;
    // Under load Wine now and then fails to create a process at all: nothing has run then,
    // so it is simply created again.
    for (int attempt = 0; attempt < 3 && !created; ++attempt)
        created = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, !standard.empty(),
                                   CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                                   nullptr, &startup.StartupInfo, &process);
    for (const HANDLE handle : standard)
        ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
    if (!created)
        return false;
    // The process is still suspended here, so it cannot start children of its own before it
    // belongs to the job.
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
    // exitCode is written only here; after a time-out it keeps the caller's value.
    return ::GetExitCodeProcess(m_process, &exitCode) != FALSE;
}

void ChildProcess::Kill()
{
    if (m_process) {
        // Termination is asynchronous, so wait up to five seconds for the process to let go of its
        // files.
        if (Running()) {
            ::TerminateProcess(m_process, 1);
            ::WaitForSingleObject(m_process, 5000);
        }
        ::CloseHandle(m_process);
        m_process = nullptr;
    }
    // Closing the job's last handle also ends any descendants still in it.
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
        // Declared after the file handles, so it is destroyed first: a child that overran the
        // limit is killed, then the files close, and only then are they read.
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
