#pragma once
#include "config/ConfigProject.h"

#include <string>

// Builds the terminal's database ("mainbase.db") from the project's working copy and the
// operations directory file at operationsPath.
// An empty path is replaced by a new temporary file, which then belongs to the caller.
// A named file is replaced only by a complete database: a failed build leaves it as it
// was. startOperationId goes to ps_engine_vars.cur_oper_id (-1: none). Failures are
// shown; true means the file is complete.
bool BuildTerminalDatabase(CConfigProject& project, const std::wstring& operationsPath, std::wstring& path,
                           int startOperationId);
