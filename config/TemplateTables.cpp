/*
 * Runs the SQL of the project code on the caller's connection, with one statement object per call.
 * ReadTemplateTable fetches a whole table, while the other queries bind their texts before
 * stepping, and QueryValue narrows the result of QueryRows to one cell. Nothing here catches an
 * exception, so it passes on to the caller.
 */
#include "TemplateTables.h"

#include "sqlite/SQLiteFunctions.h"
#include "sqlite/SQLiteStatement.h"

#include <cwchar>

using namespace SQLite3;

namespace config {
namespace {

void BindTexts(CSQLiteStatement& statement, std::initializer_list<std::wstring> texts)
{
    // SQLite numbers parameters from 1, so the first text goes to "?1".
    int index = 1;
    for (const std::wstring& text : texts)
        statement.BindText(index++, text);
}

}  // namespace

CSQLiteTable ReadTemplateTable(CSQLiteConnection& connection, const std::wstring& table, size_t columns)
{
    CSQLiteTable content;
    // A table name cannot be a bound parameter, so it is quoted into the SQL text.
    CSQLiteStatement(connection, L"SELECT * FROM " + QuoteIdentifier(table)).StepAll(content);
    // Callers index cells by position: with columns = 6, a table of 4 columns throws here, before
    // anyone reaches for cell 5.
    if (content.columnCount < static_cast<int>(columns)) {
        throw CSQLiteException(-1, L"Error! Table " + table + L" has fewer than " + std::to_wstring(columns) +
                                       L" columns!",
                               L"SELECT * FROM " + table);
    }
    return content;
}

CSQLiteTable QueryRows(CSQLiteConnection& connection, const std::wstring& sql, std::initializer_list<std::wstring> texts)
{
    CSQLiteStatement query(connection, sql);
    BindTexts(query, texts);
    CSQLiteTable table;
    query.StepAll(table);
    return table;
}

std::optional<std::wstring> QueryValue(CSQLiteConnection& connection, const std::wstring& sql,
                                       std::initializer_list<std::wstring> texts)
{
    const CSQLiteTable table = QueryRows(connection, sql, texts);
    // An empty text in the first cell still counts as a value; only a missing row or cell gives
    // nullopt.
    if (table.rows.empty() || table.rows[0].empty())
        return std::nullopt;
    return table.rows[0][0];
}

void Execute(CSQLiteConnection& connection, const std::wstring& sql, std::initializer_list<std::wstring> texts)
{
    CSQLiteStatement statement(connection, sql);
    BindTexts(statement, texts);
    statement.StepAll();
}

int TextToInt(const std::wstring& text)
{
    // "12ab" gives 12 and "-3" gives -3; wcstol clamps a number beyond the range of long.
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

}  // namespace config
