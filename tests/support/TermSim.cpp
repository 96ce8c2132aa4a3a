/*
 * Starts termsim.exe as a child process, learns its port from the first line it prints, and from
 * then on follows it only through the transcript file. The constructor reports no error: if a step
 * fails the port stays 0, so a test checks Listening() before it uses PortText(). Transcript()
 * strips the times, Requests() keeps what the PC sent, and WaitForRequest() and Sent() search
 * that; each call reads the file anew.
 */
#include "TermSim.h"

#include "util/Handle.h"

#include <algorithm>
#include <sstream>

namespace testing_support {
namespace {

// Starting a Windows program under Wine can take a few seconds on a busy machine.
constexpr unsigned long kStartTimeoutMs = 30000;

// Reads the first line the process writes; empty when it ends or stays silent.
std::string ReadFirstLine(HANDLE pipe, const ChildProcess& process)
{
    std::string line;
    const ULONGLONG end = ::GetTickCount64() + kStartTimeoutMs;
    while (::GetTickCount64() < end) {
        DWORD available = 0;
        // ReadFile on an empty pipe would block past the time limit, so the loop peeks first and
        // reads only when a byte is waiting.
        if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
            return std::string();
        if (available == 0) {
            if (!process.Running())
                return std::string();
            ::Sleep(10);
            continue;
        }
        char c = 0;
        DWORD count = 0;
        if (!::ReadFile(pipe, &c, 1, &count, nullptr) || count == 0)
            return std::string();
        if (c == '\n')
            return line;
        if (c != '\r')
            line += c;
    }
    return std::string();
}

}  // namespace

TermSim::TermSim(const TempFolder& folder, const std::string& scenario, const std::wstring& options)
    : m_stateFolder(folder.File(L"state")), m_transcript(folder.File(L"transcript.txt"))
{
    // Port 0 lets the system choose a free port, which is why the real one must be read back from
    // the output.
    std::wstring arguments = L"--listen tcp:127.0.0.1:0 --state " + Quote(m_stateFolder) + L" --transcript " +
                             Quote(m_transcript);
    if (!scenario.empty()) {
        WriteFileBytes(folder.File(L"scenario.txt"), scenario);
        arguments += L" --scenario " + Quote(folder.File(L"scenario.txt"));
    }
    if (!options.empty())
        arguments += L" " + options;

    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, nullptr, 0))
        return;
    const util::CHandle output(readEnd);
    {
        // Closed at the end of this block, which leaves the child with the only write end: once
        // the child ends, the pipe breaks and ReadFirstLine stops.
        const util::CHandle childOutput(writeEnd);
        if (!m_process.Start(ProgramFolder() + L"termsim.exe", arguments, nullptr, childOutput.Get(),
                             ::GetStdHandle(STD_ERROR_HANDLE)))
            return;
    }
    const std::string line = ReadFirstLine(output.Get(), m_process);
    // At most five characters, all digits, so std::stoul cannot throw on an unexpected line.
    if (!line.empty() && line.size() <= 5 && line.find_first_not_of("0123456789") == std::string::npos)
        m_port = static_cast<unsigned short>(std::stoul(line));
}

std::wstring TermSim::PortText() const
{
    return L"tcp:127.0.0.1:" + std::to_wstring(m_port);
}

std::vector<std::string> TermSim::Transcript() const
{
    std::vector<std::string> lines;
    std::istringstream text(ReadFileBytes(m_transcript));
    for (std::string line; std::getline(text, line);) {
        // "HH:MM:SS.mmm DIR SEQ VERB[ PAYLOAD]"
        const std::size_t space = line.find(' ');
        if (space != std::string::npos)
            lines.push_back(line.substr(space + 1));
    }
    return lines;
}

std::vector<std::string> TermSim::Requests() const
{
    std::vector<std::string> requests;
    for (const std::string& line : Transcript()) {
        if (line.compare(0, 3, "PC ") != 0)
            continue;
        // Searching from index 3 skips "PC " and finds the space after SEQ: "PC 12 PING 2" gives
        // "PING 2".
        const std::size_t verb = line.find(' ', 3);
        if (verb != std::string::npos)
            requests.push_back(line.substr(verb + 1));
    }
    return requests;
}

bool TermSim::WaitForRequest(const std::string& request, unsigned long timeoutMs) const
{
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    for (;;) {
        // Reads before it looks at the clock, so even a limit of 0 checks once.
        const std::vector<std::string> requests = Requests();
        if (std::find(requests.begin(), requests.end(), request) != requests.end())
            return true;
        if (::GetTickCount64() >= end)
            return false;
        ::Sleep(20);
    }
}

long TermSimInCradle::Sent(const std::string& request) const
{
    const std::vector<std::string> requests = m_terminal.Requests();
    // Counts whole requests: "CMD 0011" is not counted for "CMD 001".
    return static_cast<long>(std::count(requests.begin(), requests.end(), request));
}

}  // namespace testing_support
