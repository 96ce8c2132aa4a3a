#pragma once
#include "loader/DirectoryKind.h"

#include <string>
#include <vector>

// One data column of the grid editor.
struct GridColumn {
    const wchar_t* heading;
    double divisor;     // width = grid client width / divisor; 0 when fixed
    int fixedPixels;    // width when there is no divisor
    bool rightAligned;  // in the grid
    bool editRight;     // in the in-place edit
};

// The named columns of a kind, field 1 first; the journal's depend on its identifier option.
std::vector<GridColumn> GridColumnsOf(DirectoryKind kind, bool journalId);

// A column for a surplus field: "Поле #%i" with its column number.
GridColumn SurplusColumn();
std::wstring SurplusHeading(int column);

int ColumnWidth(const GridColumn& column, int gridWidth);
