#pragma once
#include "config/ConfigProject.h"

#include <windows.h>

// "Экспорт конфигурации": builds the terminal database into a file the user chooses.
void ExportConfiguration(CConfigProject& project, HWND dialogOwner);
