#pragma once
#include "sqlite/SQLiteException.h"

#include <string>

// The operator sees a database failure as a modal error box without an owner.
void ShowDatabaseErrorBox(const SQLite3::CSQLiteException& error, const std::wstring& context);

// Makes the box the reporter of every database failure.
void ShowDatabaseErrorsInBoxes();
