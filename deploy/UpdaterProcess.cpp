#include "UpdaterProcess.h"

#include "util/CommandLineArgument.h"
#include "util/Handle.h"

const wchar_t kTerminalDatabasePath[] = L"\\Application\\Pelvor\\mainbase.db";
const wchar_t kUpdaterFileName[] = L"dravpush_pc.exe";

namespace {

// Reported when the end of the process could not be read: any code but 0 is a failure.
constexpr DWORD kUnknownExitCode = static_cast<DWORD>(-1);

std::wstring Quoted(const std::wstring& path)
{
    return L"\"" + path + L"\"";
}

std::wstring PortArgument(const std::wstring& port)
{
    const bool splits = port.empty() || port.find_first_of(L" \t\"") != std::wstring::npos;
    return splits ? util::QuoteArgument(port) : port;
}

// Handles what is queued for this thread; false when WM_QUIT came, which is put back
// for the loop that owns it.
bool HandleQueuedMessages()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return true;
}

void WaitHandlingMessages(HANDLE process)
{
    bool handleMessages = true;
    for (;;) {
        const DWORD waited = handleMessages
                                 ? ::MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT)
                                 : ::WaitForSingleObject(process, INFINITE);
        if (waited != WAIT_OBJECT_0 + 1)
            return;
        handleMessages = HandleQueuedMessages();
    }
}

}  // namespace

std::wstring UpdaterCommandLine(const std::wstring& program, const std::wstring& port,
                                const std::wstring& databasePath)
{
    return Quoted(program) + L" /p " + PortArgument(port) + L" /u " + Quoted(databasePath) + L" " +
           kTerminalDatabasePath;
}

UpdaterRun RunUpdaterProcess(const std::wstring& program, const std::wstring& commandLine)
{
    UpdaterRun run;
    std::wstring arguments = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // A console of its own, whatever this process has: the updater then takes none of
    // this process's standard handles, which need not be valid in another process.
    if (!::CreateProcessW(program.c_str(), arguments.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                          nullptr, &startup, &process))
        return run;
    run.started = true;
    const util::CHandle processHandle(process.hProcess);
    const util::CHandle threadHandle(process.hThread);
    WaitHandlingMessages(process.hProcess);
    if (!::GetExitCodeProcess(process.hProcess, &run.exitCode))
        run.exitCode = kUnknownExitCode;
    return run;
}
