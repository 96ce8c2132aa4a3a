#pragma once
#include <string>

enum class RowState { Idle, Running, Succeeded, Failed, Stopped };

// One terminal of the fleet as the window shows it: its port, who answered there, and
// how its last exchange went. A row's result stays until its next run.
struct FleetRow {
    std::wstring port;
    bool ticked = false;

    // From the last identification that succeeded.
    std::wstring programName;
    std::wstring programVersion;
    std::wstring deviceId;
    std::wstring protocolVersion;

    RowState state = RowState::Idle;
    std::wstring stage;  // the stage the exchange is in, as the progress dialogs name it
    int steps = 0;       // steps heard since the stage or range began
    int range = 0;       // the range of the current bar; 0 when none was given

    int resultCode = 0;
    std::wstring resultText;  // the single exchange's message, or its success text
};

// The state a row ends in with the exchange's result code.
RowState StateOf(int code);
