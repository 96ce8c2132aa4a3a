#pragma once
#include "ConfigProject.h"

// "Печать" of the loader window: the printout of the current project into
// "configuration.txt" in its data folder, opened in Notepad. Shows every failure itself.
bool OnPrintConfiguration(CConfigProject& project);
