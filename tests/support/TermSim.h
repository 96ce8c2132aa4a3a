#pragma once
#include "Programs.h"
#include "TempFolder.h"

#include <string>
#include <vector>

namespace testing_support {

// termsim.exe from the program folder, listening on a free loopback port for one
// test and ended with it. Its state folder, transcript and scenario live in the
// test's temporary folder.
class TermSim {
public:
    // A non-empty scenario (key=value lines) is written to scenario.txt and used;
    // options are added to the command line ("--protocol 1", "--reply-delay-ms 10").
    explicit TermSim(const TempFolder& folder, const std::string& scenario = std::string(),
                     const std::wstring& options = std::wstring());
    ~TermSim() { Stop(); }
    TermSim(const TermSim&) = delete;
    TermSim& operator=(const TermSim&) = delete;

    // True once it listens (it has printed its port).
    bool Listening() const { return m_port != 0; }
    unsigned short Port() const { return m_port; }
    // The port text for OpenPort: "tcp:127.0.0.1:PORT".
    std::wstring PortText() const;
    std::wstring StateFile(const std::wstring& name) const { return m_stateFolder + L"\\" + name; }
    const std::wstring& StateFolder() const { return m_stateFolder; }

    // The transcript without times: "PC 1 PING", "T 1 PONG", ...
    std::vector<std::string> Transcript() const;
    // Only what the PC sent, without SEQ: "PING 2", "CMD --s", "RECV", ...
    std::vector<std::string> Requests() const;
    // Waits until the PC has sent this request (the simulator logs it a moment after
    // the PC side returns); false after the time limit.
    bool WaitForRequest(const std::string& request, unsigned long timeoutMs = 5000) const;

    void Stop() { m_process.Kill(); }
    const ChildProcess& Process() const { return m_process; }

private:
    std::wstring m_stateFolder;
    std::wstring m_transcript;
    ChildProcess m_process;
    unsigned short m_port = 0;
};

// A termsim.exe in a cradle of its own (a temporary folder): in the cradle only while
// Place()d, that is while its cradle file exists; it starts away.
class TermSimInCradle {
public:
    explicit TermSimInCradle(const std::string& scenario = std::string(), const std::wstring& options = std::wstring())
        : m_file(m_folder.File(L"in_cradle")),
          m_terminal(m_folder, scenario, L"--cradle " + Quote(m_file) + (options.empty() ? L"" : L" " + options))
    {
    }

    void Place() const { WriteFileBytes(m_file, ""); }
    void TakeAway() const { ::DeleteFileW(m_file.c_str()); }

    TermSim& Terminal() { return m_terminal; }
    const TermSim& Terminal() const { return m_terminal; }
    std::wstring PortText() const { return m_terminal.PortText(); }
    std::string Journal() const { return ReadFileBytes(m_terminal.StateFile(L"journal.txt")); }
    void WriteJournal(const std::string& lines) const { WriteFileBytes(m_terminal.StateFile(L"journal.txt"), lines); }
    // How often the PC sent this request ("CMD 001").
    long Sent(const std::string& request) const;

private:
    TempFolder m_folder;
    std::wstring m_file;
    TermSim m_terminal;
};

}  // namespace testing_support
