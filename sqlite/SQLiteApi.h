#pragma once
// The entry points of sqlite_dll.dll, looked up by name. Private to the layer.
#include <windows.h>

#include <sqlite3.h>

namespace SQLite3 {

struct SQLiteApi {
    decltype(&::sqlite3_open16) open16 = nullptr;
    decltype(&::sqlite3_close) close = nullptr;
    decltype(&::sqlite3_prepare16_v2) prepare16_v2 = nullptr;
    decltype(&::sqlite3_step) step = nullptr;
    decltype(&::sqlite3_reset) reset = nullptr;
    decltype(&::sqlite3_finalize) finalize = nullptr;
    decltype(&::sqlite3_errmsg) errmsg = nullptr;
    decltype(&::sqlite3_column_count) column_count = nullptr;
    decltype(&::sqlite3_column_name16) column_name16 = nullptr;
    decltype(&::sqlite3_column_text16) column_text16 = nullptr;
    decltype(&::sqlite3_bind_int) bind_int = nullptr;
    decltype(&::sqlite3_bind_text16) bind_text16 = nullptr;

    // Fills every entry point from the library; false when one is missing.
    bool Load(HMODULE library);
};

// Step and reset results that are not failures: SQLITE_OK, SQLITE_ROW, SQLITE_DONE.
inline bool IsStepSuccess(int result)
{
    return result == SQLITE_OK || result == SQLITE_ROW || result == SQLITE_DONE;
}

}  // namespace SQLite3
