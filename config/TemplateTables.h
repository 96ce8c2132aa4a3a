#pragma once
// The template's page and parameter tables as the project code reads them: by position.
#include "sqlite/SQLiteFunctions.h"
#include "sqlite/SQLiteStatement.h"

#include <string>

namespace config {

// OperTypeID of the global pages.
inline constexpr wchar_t kGlobal[] = L"NULL";
// The nodes_root row that stands for the pages of every operation type.
inline constexpr wchar_t kOperationNode[] = L"__OPERATION";
inline constexpr wchar_t kOperationList[] = L"listparams_operation";

// Node table columns.
inline constexpr size_t kNodeName = 0;
inline constexpr size_t kNodeChildren = 1;
inline constexpr size_t kNodeParameters = 2;
inline constexpr size_t kNodeColumns = 4;
// Parameter-list table columns.
inline constexpr size_t kParamDefault = 3;
inline constexpr size_t kParamId = 5;
inline constexpr size_t kParamColumns = 6;

// The whole of a template table, with at least the columns the caller reads by position.
inline SQLite3::CSQLiteTable ReadTemplateTable(SQLite3::CSQLiteConnection& connection, const std::wstring& table,
                                               size_t columns)
{
    SQLite3::CSQLiteTable content;
    SQLite3::CSQLiteStatement(connection, L"SELECT * FROM " + SQLite3::QuoteIdentifier(table)).StepAll(content);
    if (content.columnCount < static_cast<int>(columns)) {
        throw SQLite3::CSQLiteException(-1, L"Error! Table " + table + L" has fewer than " +
                                                std::to_wstring(columns) + L" columns!",
                                        L"SELECT * FROM " + table);
    }
    return content;
}

}  // namespace config
