#pragma once
#include "ConfigProject.h"

#include <string>

namespace config {

// The choice list of the operations, rebuilt from the operations directory file when the
// configurator opens; a damaged file is said so. False when the file was not read whole.
bool LoadOperationChoices(CConfigProject& project, const std::wstring& operationsPath);

}  // namespace config
