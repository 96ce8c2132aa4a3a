#pragma once
#include "SQLiteConnection.h"

#include <string>

namespace SQLite3 {

// Copies every table of source into target, replacing target's tables of the same names,
// inside one transaction of target, one row at a time: a failure, running out of memory
// too, is reported (empty context), leaves target as it was and gives false.
bool CopyDatabase(CSQLiteConnection& source, CSQLiteConnection& target);

// Creates a new empty file "kv_*" in the user's temporary folder and returns its path.
std::wstring MakeTempFileName();

// A table or column name as a quoted SQL identifier.
std::wstring QuoteIdentifier(const std::wstring& name);

}  // namespace SQLite3
