#pragma once
#include "ConfigProject.h"

#include <windows.h>

#include <string>

namespace config {

// Adds every operation type name of the project to the combo box and selects the last one
// equal to selectedName, or none when there is none.
bool FillOperationTypeCombo(HWND combo, CConfigProject& project, const std::wstring& selectedName);

}  // namespace config
