#pragma once
#include <string>

// termsim --listen tcp:HOST:PORT --state DIR [--scenario FILE] [--transcript FILE]
//         [--protocol 1|2|3] [--reply-delay-ms N] [--cradle FILE]
struct Options {
    std::string host;
    std::string port;  // "0" picks a free port
    std::wstring stateFolder;
    std::wstring scenarioFile;    // empty: none
    std::wstring transcriptFile;  // empty: none
    std::wstring cradleFile;      // empty: always in its cradle; else only while the file exists
    int protocol = 3;             // the highest link protocol version it agrees on
    unsigned long replyDelayMs = 0;  // each response goes this long after its request came
};

extern const char kUsage[];

// False with a message when an option is unknown, lacks its value or is malformed.
bool ParseOptions(int argc, wchar_t** argv, Options& options, std::string& error);
