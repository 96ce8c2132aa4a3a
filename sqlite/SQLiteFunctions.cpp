#include "SQLiteFunctions.h"

#include "SQLiteStatement.h"
#include "SQLiteTransaction.h"

#include <windows.h>

#include <cwctype>
#include <new>

namespace SQLite3 {
namespace {

// Tables that SQLite keeps itself (sqlite_sequence, sqlite_stat1) can be neither dropped
// nor created; SQLite maintains them in the target on its own.
bool IsInternalTable(const std::wstring& name)
{
    const std::wstring prefix = L"sqlite_";
    if (name.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::towlower(name[i]) != prefix[i])
            return false;
    }
    return true;
}

std::wstring InsertStatementText(const std::wstring& table, const std::vector<std::wstring>& columns)
{
    std::wstring names;
    std::wstring parameters;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) {
            names += L", ";
            parameters += L", ";
        }
        names += QuoteIdentifier(columns[i]);
        parameters += L"?" + std::to_wstring(i + 1);
    }
    return L"INSERT INTO " + QuoteIdentifier(table) + L"(" + names + L") VALUES(" + parameters + L")";
}

// Row by row: a table of any size costs the memory of one row.
void CopyTable(CSQLiteConnection& source, CSQLiteConnection& target, const std::wstring& table,
               const std::wstring& createText)
{
    target.Exec(L"DROP TABLE IF EXISTS " + QuoteIdentifier(table));
    target.Exec(createText);

    CSQLiteStatement select(source, L"SELECT * FROM " + QuoteIdentifier(table));
    // Every value goes in as a bound text parameter and takes the column's affinity.
    CSQLiteStatement insert(target, InsertStatementText(table, select.ColumnNames()));
    std::vector<std::wstring> row;
    while (select.StepRow(row)) {
        for (size_t column = 0; column < row.size(); ++column)
            insert.BindText(static_cast<int>(column + 1), row[column]);
        insert.StepAll();
    }
}

}  // namespace

bool CopyDatabase(CSQLiteConnection& source, CSQLiteConnection& target)
{
    try {
        // One read transaction over all tables: another program's save in between would
        // otherwise give a mixture of its project and the earlier one.
        CSQLiteTransaction reading(source);
        CSQLiteTable tables;
        CSQLiteStatement(source, L"SELECT tbl_name, sql FROM sqlite_master WHERE type = 'table'").StepAll(tables);

        CSQLiteTransaction transaction(target);
        for (const std::vector<std::wstring>& table : tables.rows) {
            if (!IsInternalTable(table[0]))
                CopyTable(source, target, table[0], table[1]);
        }
        transaction.Commit();
        reading.Commit();
        return true;
    } catch (const CSQLiteException& error) {
        error.Report(L"");
        return false;
    } catch (const std::bad_alloc&) {
        CSQLiteException(kOutOfMemory, kOutOfMemoryMessage, L"CopyDatabase").Report(L"");
        return false;
    }
}

std::wstring MakeTempFileName()
{
    wchar_t folder[MAX_PATH + 1] = {};
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH || ::GetTempFileNameW(folder, L"kv_", 0, path) == 0)
        throw CSQLiteException(-1, L"Error! Temporary file is not created!", L"MakeTempFileName");
    return path;
}

std::wstring QuoteIdentifier(const std::wstring& name)
{
    std::wstring quoted = L"\"";
    for (wchar_t character : name) {
        if (character == L'"')
            quoted += L'"';
        quoted += character;
    }
    return quoted + L"\"";
}

}  // namespace SQLite3
