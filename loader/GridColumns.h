#pragma once
#include "catalog/Directories.h"

#include <string>
#include <vector>

// The named columns of a kind, field 1 first; the journal's depend on its identifier option.
std::vector<GridColumn> GridColumnsOf(DirectoryKind kind, bool journalId);

// A column for a surplus field: "Поле #%i" with its column number.
GridColumn SurplusColumn();
std::wstring SurplusHeading(int column);

int ColumnWidth(const GridColumn& column, int gridWidth);
