// termsim: plays a terminal on the far end of the link, for tests and demonstrations.
#include "Options.h"
#include "Scenario.h"
#include "Server.h"
#include "Terminal.h"
#include "TerminalState.h"
#include "Transcript.h"
#include "Utf8.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

namespace {

// Set from the console handler, which Windows calls on a thread of its own, and passed to Run on
// the main thread; hence atomic.
std::atomic<bool> g_stop{false};

BOOL WINAPI OnConsoleControl(DWORD)
{
    g_stop = true;
    // TRUE tells Windows the event is handled, so Ctrl+C does not end the process at once and
    // wmain can leave through its own return.
    return TRUE;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "termsim: %s\n", message.c_str());
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::fputs(kUsage, stderr);
        return Fail(error);
    }

    Scenario scenario;
    if (!options.scenarioFile.empty() && !LoadScenario(options.scenarioFile, scenario, error))
        return Fail("scenario " + ToUtf8(options.scenarioFile) + ": " + error);
    CTerminalState state;
    // Opened after the scenario is loaded, because it takes the identity from it; without a
    // scenario file that is the identity of a default Scenario.
    if (!state.Open(options.stateFolder, scenario.identity, error))
        return Fail("state " + ToUtf8(options.stateFolder) + ": " + error);
    CTranscript transcript;
    if (!options.transcriptFile.empty() && !transcript.Open(options.transcriptFile))
        return Fail("cannot write the transcript " + ToUtf8(options.transcriptFile));

    CServer server;
    if (!server.Listen(options.host, options.port, error))
        return Fail(error);
    // Whoever started the simulator reads the port from the first line.
    std::printf("%u\n", server.Port());
    // Output to a pipe is buffered, so without the flush the reader would wait for the port while
    // this process is already inside Run.
    std::fflush(stdout);

    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    server.SetReplyDelay(options.replyDelayMs);
    server.SetCradleFile(options.cradleFile);
    CTerminal terminal(scenario, state, options.protocol);
    if (!server.Run(terminal, transcript, scenario.dropAfterFrames, g_stop))
        return Fail("the port is lost");
    std::fputs("termsim: stopped\n", stderr);
    return 0;
}
