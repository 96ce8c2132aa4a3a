#pragma once
#include "SQLiteConnection.h"
#include "SQLiteTable.h"

#include <string>
#include <vector>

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
    // A result too large for memory fails as SQLITE_NOMEM.
    void StepAll(CSQLiteTable& table);

    // The names of the result's columns.
    std::vector<std::wstring> ColumnNames() const;
    // One step of a query: true with the row's values as text (NULL as empty text), false
    // after the last row, the statement then reset. Only one row is held at a time.
    bool StepRow(std::vector<std::wstring>& row);

private:
    CSQLiteConnection& m_connection;
    sqlite3_stmt* m_statement = nullptr;
    bool m_prepared = false;
};

}  // namespace SQLite3
