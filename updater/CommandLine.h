#pragma once
#include "updater/Output.h"

#include <string>
#include <vector>

namespace updater {

// One entry of the command list. The paths are kept apart from the printed text so
// that a path holding ';' still reaches the transfer whole.
struct Command {
    enum class Kind { SetPort, Update };
    Kind kind;
    std::wstring text;          // "SETPORT;port" or "UPDATE;pc path;terminal path"
    std::wstring value;         // the port, or the PC path
    std::wstring terminalPath;  // Update only
};

// "COM..." gets the "\\.\" prefix, "USB..." becomes the terminal's USB device (any
// case); any other value stays as it is.
std::wstring ConvertPort(const std::wstring& value);

// Reads the keys after the program path into the command list. On an error prints
// the key's own text (if it has one) and returns false.
bool ParseCommandLine(const std::vector<std::wstring>& args, IOutput& out, std::vector<Command>& commands);

// Removes the first SETPORT command and returns its port; empty without one.
std::wstring TakePort(std::vector<Command>& commands);

}  // namespace updater
