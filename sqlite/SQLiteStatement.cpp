/*
 * Runs one prepared statement through the library functions its connection holds: the constructor
 * prepares it, the Bind methods fill its parameters, the stepping methods run it and the
 * destructor finalizes it. Library calls are made under the connection's lock, and a failed result
 * is thrown as an exception that the connection builds. A run that ends or fails in the library is
 * reset, so the statement can be bound and run again.
 */
#include "SQLiteStatement.h"

#include "SQLiteApi.h"

#include <new>

namespace SQLite3 {
namespace {

// A NULL cell comes as a null pointer, from which a wstring must not be built.
std::wstring WideText(const void* text)
{
    return text ? std::wstring(static_cast<const wchar_t*>(text)) : std::wstring();
}

}  // namespace

CSQLiteStatement::CSQLiteStatement(CSQLiteConnection& connection, const std::wstring& sql)
    : m_connection(connection)
{
    const wchar_t* function = L"Constructor: Create statement";
    const SQLiteApi& api = m_connection.Api(function);
    CLockGuard guard(m_connection.m_lock);
    const int result = api.prepare16_v2(m_connection.m_db, sql.c_str(), -1, &m_statement, nullptr);
    if (result != SQLITE_OK)
        throw m_connection.Error(result, function);
    m_prepared = true;
}

CSQLiteStatement::~CSQLiteStatement()
{
    if (!m_prepared)
        return;
    CLockGuard guard(m_connection.m_lock);
    m_connection.m_api->finalize(m_statement);
}

// SQLite refuses to bind while a run is under way, so this belongs before the first step or after
// a reset. Bound values survive a reset until they are bound anew.
void CSQLiteStatement::BindText(int index, const std::wstring& text)
{
    CLockGuard guard(m_connection.m_lock);
    const int result =
        m_connection.m_api->bind_text16(m_statement, index, text.c_str(), -1, SQLITE_TRANSIENT);
    if (result != SQLITE_OK)
        throw m_connection.Error(result, L"BindText");
}

void CSQLiteStatement::BindInt(int index, int value)
{
    CLockGuard guard(m_connection.m_lock);
    const int result = m_connection.m_api->bind_int(m_statement, index, value);
    if (result != SQLITE_OK)
        throw m_connection.Error(result, L"BindInt");
}

void CSQLiteStatement::BindNull(int index)
{
    CLockGuard guard(m_connection.m_lock);
    // A null text pointer binds SQL NULL.
    const int result = m_connection.m_api->bind_text16(m_statement, index, nullptr, -1, SQLITE_TRANSIENT);
    if (result != SQLITE_OK)
        throw m_connection.Error(result, L"BindNull");
}

void CSQLiteStatement::StepAll()
{
    const SQLiteApi& api = *m_connection.m_api;
    CLockGuard guard(m_connection.m_lock);
    int result = api.step(m_statement);
    if (!IsStepSuccess(result)) {
        // Built before the reset, while the failed step is still the latest call on the statement.
        const CSQLiteException error = m_connection.Error(result, L"StepAll()");
        api.reset(m_statement);  // leaves the statement ready for the next binding
        throw error;
    }
    result = api.reset(m_statement);
    if (!IsStepSuccess(result))
        throw m_connection.Error(result, L"StepAll()");
}

void CSQLiteStatement::StepAll(CSQLiteTable& table)
{
    table.columnNames.clear();
    table.rows.clear();
    try {
        table.columnNames = ColumnNames();
        std::vector<std::wstring> row;
        while (StepRow(row))
            table.rows.push_back(std::move(row));
    } catch (const std::bad_alloc&) {
        // Destroying the rows gives back the memory of their cells before the exception's strings
        // are allocated.
        table.rows = {};
        {
            // When memory runs out inside StepRow, its own resets are skipped, so the run is ended
            // here. The inner scope releases the lock before the throw.
            CLockGuard guard(m_connection.m_lock);
            m_connection.m_api->reset(m_statement);
        }
        throw CSQLiteException(kOutOfMemory, kOutOfMemoryMessage, L"StepAll(&table)");
    }
    // Reached only when the query has run to its end.
    table.columnCount = static_cast<int>(table.columnNames.size());
    table.rowCount = static_cast<int>(table.rows.size());
}

std::vector<std::wstring> CSQLiteStatement::ColumnNames() const
{
    const SQLiteApi& api = *m_connection.m_api;
    CLockGuard guard(m_connection.m_lock);
    std::vector<std::wstring> names;
    // The count is known once the statement is prepared, so the names can be asked for before the
    // first step.
    const int columnCount = api.column_count(m_statement);
    for (int column = 0; column < columnCount; ++column)
        names.push_back(WideText(api.column_name16(m_statement, column)));
    return names;
}

bool CSQLiteStatement::StepRow(std::vector<std::wstring>& row)
{
    const wchar_t* function = L"StepAll(&table)";
    const SQLiteApi& api = *m_connection.m_api;
    CLockGuard guard(m_connection.m_lock);
    const int result = api.step(m_statement);
    if (!IsStepSuccess(result)) {
        const CSQLiteException error = m_connection.Error(result, function);
        api.reset(m_statement);
        throw error;
    }
    // Success without a row means the query is finished; row then keeps the values of the row
    // before.
    if (result != SQLITE_ROW) {
        const int resetResult = api.reset(m_statement);
        if (!IsStepSuccess(resetResult))
            throw m_connection.Error(resetResult, function);
        return false;
    }
    const int columnCount = api.column_count(m_statement);
    // StepAll(&table) passes in a row it has moved from, so the size is set anew and every cell
    // overwritten.
    row.resize(static_cast<size_t>(columnCount));
    // The library's text pointers last only until the next step or reset, hence the copies.
    for (int column = 0; column < columnCount; ++column)
        row[static_cast<size_t>(column)] = WideText(api.column_text16(m_statement, column));
    return true;
}

}  // namespace SQLite3
