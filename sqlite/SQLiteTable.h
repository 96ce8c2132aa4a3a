#pragma once
#include <string>
#include <vector>

namespace SQLite3 {

// Result of a query as text cells; a NULL cell is empty text.
struct CSQLiteTable {
    int rowCount = 0;
    int columnCount = 0;
    std::vector<std::wstring> columnNames;
    std::vector<std::vector<std::wstring>> rows;
};

}  // namespace SQLite3
