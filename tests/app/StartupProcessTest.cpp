#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring DistFolder()
{
    wchar_t path[MAX_PATH];
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.erase(folder.find_last_of(L'\\'));       // build\bin
    folder.erase(folder.find_last_of(L'\\') + 1);   // build\ .
    return folder + L"dist\\";
}

// Runs a program to its end and returns its exit code, or -1 when it does not end in time.
DWORD RunToEnd(std::wstring commandLine, DWORD timeoutMs)
{
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return static_cast<DWORD>(-2);
    DWORD exitCode = static_cast<DWORD>(-1);
    if (::WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(process.hProcess, &exitCode);
    else
        ::TerminateProcess(process.hProcess, 1);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return exitCode;
}

// Anything after the program name selects the command-line run, which shows no window:
// this test runs without a display.
TEST(Startup, CommandLineRunEndsWithoutAWindowAndReturnsTheResultCode)
{
    const std::wstring program = L"\"" + DistFolder() + L"dravlink.exe\"";
    EXPECT_EQ(RunToEnd(program + L" /x", 60000), 0u);
}

}  // namespace
