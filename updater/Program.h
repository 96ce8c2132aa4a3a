#pragma once
#include "contract/ITelecom.h"
#include "updater/Clock.h"
#include "updater/Output.h"

#include <functional>
#include <string>
#include <vector>

namespace updater {

// Creates the component instance (one reference) or returns null.
using TelecomFactory = std::function<ITelecom*()>;

// The whole program after COM is initialised: usage, command line, the update run
// with its closing line. args holds the program path first. Returns the exit code.
int RunProgram(const std::vector<std::wstring>& args, const TelecomFactory& createTelecom, IOutput& out,
               IClock& clock);

}  // namespace updater
