#pragma once
#include "SQLiteConnection.h"

namespace SQLite3 {

// BEGIN at construction; ROLLBACK when the scope ends without Commit.
class CSQLiteTransaction {
public:
    explicit CSQLiteTransaction(CSQLiteConnection& connection) : m_connection(connection)
    {
        m_connection.Exec(L"BEGIN");
    }
    ~CSQLiteTransaction()
    {
        if (m_committed)
            return;
        try {
            m_connection.Exec(L"ROLLBACK");
        } catch (const CSQLiteException&) {
            // SQLite has already rolled back after the failure that brought us here.
        }
    }
    CSQLiteTransaction(const CSQLiteTransaction&) = delete;
    CSQLiteTransaction& operator=(const CSQLiteTransaction&) = delete;

    void Commit()
    {
        m_connection.Exec(L"COMMIT");
        m_committed = true;
    }

private:
    CSQLiteConnection& m_connection;
    bool m_committed = false;
};

}  // namespace SQLite3
