#pragma once
#include "SQLiteConnection.h"
#include "SQLiteTable.h"

#include <string>

struct sqlite3_stmt;

namespace SQLite3 {

// One prepared statement. The connection must outlive it.
class CSQLiteStatement {
public:
    CSQLiteStatement(CSQLiteConnection& connection, const std::wstring& sql);
    ~CSQLiteStatement();
    CSQLiteStatement(const CSQLiteStatement&) = delete;
    CSQLiteStatement& operator=(const CSQLiteStatement&) = delete;

    // Parameter indexes count from 1 ("?1", "?2", ...); the library keeps its own copy of the text.
    void BindText(int index, const std::wstring& text);
    void BindInt(int index, int value);
    void BindNull(int index);

    // One step, then a reset, so that the statement can be bound and run again.
    void StepAll();
    // Runs the query to its end; table is cleared first and keeps the columns even without rows.
    void StepAll(CSQLiteTable& table);

private:
    CSQLiteConnection& m_connection;
    sqlite3_stmt* m_statement = nullptr;
    bool m_prepared = false;
};

}  // namespace SQLite3
