#pragma once
// How the project code reads the template and the working copy: the template's columns
// by position, the reserved names, and small query helpers with bound parameters.
#include "sqlite/SQLiteConnection.h"
#include "sqlite/SQLiteTable.h"

#include <initializer_list>
#include <optional>
#include <string>

namespace config {

inline const wchar_t kGlobal[] = L"NULL";
inline const wchar_t kOperationNode[] = L"__OPERATION";
inline const wchar_t kOperationList[] = L"listparams_operation";
inline const wchar_t kOperationName[] = L"oper_type";

// Node tables: name, child node table, parameter-list table, description.
constexpr size_t kNodeName = 0;
constexpr size_t kNodeChildren = 1;
constexpr size_t kNodeParameters = 2;
constexpr size_t kNodeDescription = 3;
constexpr size_t kNodeColumns = 4;
// Parameter-list tables read with "SELECT *": the default value and the parameter's id.
constexpr size_t kParamDefault = 3;
constexpr size_t kParamId = 5;
constexpr size_t kParamColumns = 6;
// Parameter rows read with "SELECT name, param_id, type, source_data[, param_help_text]".
constexpr size_t kRowName = 0;
constexpr size_t kRowParamId = 1;
constexpr size_t kRowType = 2;
constexpr size_t kRowSource = 3;
constexpr size_t kRowHelp = 4;

// The whole of a template table, with at least the columns the caller reads by position.
SQLite3::CSQLiteTable ReadTemplateTable(SQLite3::CSQLiteConnection& connection, const std::wstring& table,
                                        size_t columns);

// The rows of a query whose "?1", "?2", ... take the given texts.
SQLite3::CSQLiteTable QueryRows(SQLite3::CSQLiteConnection& connection, const std::wstring& sql,
                                std::initializer_list<std::wstring> texts = {});
// The first cell of the first row; nothing without a row.
std::optional<std::wstring> QueryValue(SQLite3::CSQLiteConnection& connection, const std::wstring& sql,
                                       std::initializer_list<std::wstring> texts = {});
// Runs a statement that returns no rows with bound texts.
void Execute(SQLite3::CSQLiteConnection& connection, const std::wstring& sql,
             std::initializer_list<std::wstring> texts);

// Leading decimal digits as a number, as the C runtime reads them; 0 without digits.
int TextToInt(const std::wstring& text);

}  // namespace config
