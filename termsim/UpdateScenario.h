#pragma once
#include <climits>
#include <string>

// How the terminal's switch into its update program and the update program itself
// behave (scenario keys in README.md).
struct UpdateScenario {
    // A restart time that never ends: the terminal does not come back.
    static constexpr unsigned long kNever = ULONG_MAX;

    bool startInUpdateProgram = false;     // the terminal runs its update program from the start
    unsigned long restartMs = 2000;        // after "UPD" no connection is taken this long
    std::string program = "DRAVPUSH_MOB";  // the update program's answer to "--s": program;version
    std::string version = "1.0";
    std::string announceAnswer = "OK";  // answer to a file announcement with an acceptable path
    unsigned long savingWaits = 1;      // "FILESAVING. WAIT..." pairs before "FILESAVING THREAD DONE"
};
