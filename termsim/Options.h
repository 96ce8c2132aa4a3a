#pragma once
#include <string>

// termsim --listen tcp:HOST:PORT --state DIR [--scenario FILE] [--transcript FILE]
struct Options {
    std::string host;
    std::string port;  // "0" picks a free port
    std::wstring stateFolder;
    std::wstring scenarioFile;    // empty: none
    std::wstring transcriptFile;  // empty: none
};

extern const char kUsage[];

// False with a message when an option is unknown, lacks its value or is malformed.
bool ParseOptions(int argc, wchar_t** argv, Options& options, std::string& error);
