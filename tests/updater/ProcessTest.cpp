// Runs the real dravpush_pc.exe as a process: output bytes, exit code and the wait
// for a key on standard input.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Upper bound for a hung process; a normal run returns from the wait as soon as the process ends.
const DWORD kExitLimitMs = 30000;

std::wstring UpdaterPath()
{
    // The test programs sit in build/bin, the program folder is build/dist.
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    path.erase(path.find_last_of(L'\\'));
    path.erase(path.find_last_of(L'\\') + 1);
    return path + L"dist\\dravpush_pc.exe";
}

// Sole owner of one Windows handle. Copying is disabled because two owners would close the same
// handle twice.
class CHandle {
public:
    CHandle() = default;
    explicit CHandle(HANDLE handle) : handle_(handle) {}
    ~CHandle() { Close(); }
    CHandle(const CHandle&) = delete;
    CHandle& operator=(const CHandle&) = delete;

    HANDLE Get() const { return handle_; }
    // Lets an API store a handle directly. A handle already held is not closed first, so use this
    // only on an empty object.
    HANDLE* Out() { return &handle_; }
    void Close()
    {
        // Both empty values are checked because CreateFileW reports failure with
        // INVALID_HANDLE_VALUE, not null.
        if (handle_ && handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

enum class Input { Closed, Nul, Pipe };

// One run of the updater with its standard output captured.
class CUpdaterProcess {
public:
    // Starts the process with redirected streams. Any early return leaves process_ empty, which
    // Started() reports, so tests must check that before using the other methods.
    CUpdaterProcess(const std::wstring& keys, Input input)
    {
        // Pipes are created with both ends inheritable, then the end kept here loses the flag.
        // Otherwise the child would also hold the write end of its own input and could not see it
        // close.
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        // Local on purpose: this copy of the write end closes when the constructor returns. If it
        // stayed open, reading could never reach the end of the output.
        CHandle childOut;
        CHandle childIn;
        if (!::CreatePipe(outRead_.Out(), childOut.Out(), &inherit, 0))
            return;
        ::SetHandleInformation(outRead_.Get(), HANDLE_FLAG_INHERIT, 0);
        if (input == Input::Nul) {
            *childIn.Out() = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                           OPEN_EXISTING, 0, nullptr);
        } else if (input == Input::Pipe) {
            if (!::CreatePipe(childIn.Out(), inWrite_.Out(), &inherit, 0))
                return;
            ::SetHandleInformation(inWrite_.Get(), HANDLE_FLAG_INHERIT, 0);
        }

        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        // Stays null for Input::Closed, since neither branch above fills childIn.
        startup.hStdInput = childIn.Get();
        startup.hStdOutput = childOut.Get();
        startup.hStdError = childOut.Get();
        // The quotes keep a program path with spaces together as one argument. The string is not
        // const because CreateProcessW may write to its buffer.
        std::wstring commandLine = L"\"" + UpdaterPath() + L"\" " + keys;
        PROCESS_INFORMATION process = {};
        if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                              &process))
            return;
        ::CloseHandle(process.hThread);
        *process_.Out() = process.hProcess;
    }

    ~CUpdaterProcess()
    {
        // Runs before the members close their handles, so a process left over from a failed
        // assertion is ended rather than left waiting for a key.
        if (process_.Get() && ::WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT)
            ::TerminateProcess(process_.Get(), 99);
    }

    bool Started() const { return process_.Get() != nullptr; }

    // Reads standard output until it holds at least `length` bytes or ends.
    std::string ReadAtLeast(size_t length)
    {
        // ReadFile blocks while the pipe is empty and a write end is open, so asking for more than
        // the process prints hangs until it exits. The result can also be longer than asked, as a
        // read takes up to 512 bytes.
        while (output_.size() < length) {
            char buffer[512];
            DWORD read = 0;
            if (!::ReadFile(outRead_.Get(), buffer, sizeof(buffer), &read, nullptr) || read == 0)
                break;
            output_.append(buffer, read);
        }
        return output_;
    }

    // Everything printed by a process that has ended. Reads only what the pipe holds:
    // the write end may live on in a process that inherited it (Wine's console host).
    std::string ReadAll()
    {
        DWORD available = 0;
        // Asks only for bytes already reported as present, so the blocking read inside ReadAtLeast
        // returns without waiting. Output collected by earlier calls is kept in front.
        while (::PeekNamedPipe(outRead_.Get(), nullptr, 0, nullptr, &available, nullptr) && available > 0)
            ReadAtLeast(output_.size() + available);
        return output_;
    }

    bool ExitsWithin(DWORD ms) const { return ::WaitForSingleObject(process_.Get(), ms) == WAIT_OBJECT_0; }

    DWORD ExitCode() const
    {
        DWORD code = 0;
        ::GetExitCodeProcess(process_.Get(), &code);
        return code;
    }

    // Needs Input::Pipe; with the other kinds inWrite_ is empty.
    bool Type(const std::string& text)
    {
        DWORD written = 0;
        return ::WriteFile(inWrite_.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0;
    }

private:
    CHandle process_;
    CHandle outRead_;
    CHandle inWrite_;
    std::string output_;
};

std::string Ansi(const std::wstring& text)
{
    // The first call only measures. As the length is passed explicitly, no terminating null is
    // counted and the result has exactly the converted bytes.
    const int size = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                          nullptr);
    return bytes;
}

// Compared byte for byte, so the mix of \r\n after the first line and \n after the second matters.
const std::string kUsage = "starting\r\nUsage: /p port /u fullpath_pc fullpath_mobile\n";

TEST(UpdaterProcess, WithoutArgumentsPrintsTheUsageAndDoesNotWait)
{
    // Standard input stays open and empty: exit code 0 must not read it.
    for (const wchar_t* keys : {L"", L"/?"}) {
        CUpdaterProcess updater(keys, Input::Pipe);
        ASSERT_TRUE(updater.Started());
        ASSERT_TRUE(updater.ExitsWithin(kExitLimitMs)) << keys;
        EXPECT_EQ(updater.ExitCode(), 0u);
        EXPECT_EQ(updater.ReadAll(), kUsage);
    }
}

TEST(UpdaterProcess, PortKeyWithoutValueGives20AndReturnsAtOnceWithoutInput)
{
    // Argument 0 is expected without the quotes of the command line, and the path is converted
    // because the output is compared as ANSI bytes.
    const std::string expected = "starting\r\nParamaters error!\n0: " + Ansi(UpdaterPath()) + "\n1: /p\n\n";
    for (Input input : {Input::Nul, Input::Closed}) {
        CUpdaterProcess updater(L"/p", input);
        ASSERT_TRUE(updater.Started());
        ASSERT_TRUE(updater.ExitsWithin(kExitLimitMs));
        EXPECT_EQ(updater.ExitCode(), 20u);
        EXPECT_EQ(updater.ReadAll(), expected);
    }
}

TEST(UpdaterProcess, AFailedRunWaitsForOneCharacter)
{
    // The second argument is outside ASCII, so the expected text below is converted as a whole
    // before its length in bytes is used.
    CUpdaterProcess updater(L"/x Ключ", Input::Pipe);
    ASSERT_TRUE(updater.Started());
    const std::string expected =
        "starting\r\n" + Ansi(L"Unknown key: /x\nParamaters error!\n0: " + UpdaterPath() + L"\n1: /x\n2: Ключ\n\n");
    // The process is still running here, so the read is bounded by the expected length instead of
    // waiting for the end of the output.
    EXPECT_EQ(updater.ReadAtLeast(expected.size()), expected);

    // Everything is printed; the program now waits for the key.
    EXPECT_FALSE(updater.ExitsWithin(300));
    ASSERT_TRUE(updater.Type("\n"));
    ASSERT_TRUE(updater.ExitsWithin(kExitLimitMs));
    EXPECT_EQ(updater.ExitCode(), 20u);
}

}  // namespace
