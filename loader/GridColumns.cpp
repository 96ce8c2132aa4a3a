/*
 * Builds a grid's named columns from the catalogue entry of its directory kind, supplies a
 * numbered column for extra fields, and turns a column's measure into pixels.
 */
#include "GridColumns.h"

#include <iterator>

namespace {

const bool kLeft = false;

// With its identifier the journal's barcode column is narrower.
const GridColumn kJournalIdColumns[] = {{L"id", 9.0, 0, kLeft, kLeft}, {L"Штрихкод", 6.0, 0, kLeft, kLeft}};

}  // namespace

std::vector<GridColumn> GridColumnsOf(DirectoryKind kind, bool journalId)
{
    const DirectoryKindInfo* info = GetDirectoryKindInfo(kind);
    if (!info)
        return {};
    std::vector<GridColumn> columns(info->columns.begin(), info->columns.end());
    if (kind == DirectoryKind::Journal && journalId) {
        // The identifier pair replaces the first catalogue column; the columns after it keep their
        // order, one place further right.
        columns.erase(columns.begin());
        columns.insert(columns.begin(), std::begin(kJournalIdColumns), std::end(kJournalIdColumns));
    }
    return columns;
}

GridColumn SurplusColumn()
{
    return {L"", 0, 100, kLeft, kLeft};
}

std::wstring SurplusHeading(int column)
{
    return L"Поле #" + std::to_wstring(column);
}

int ColumnWidth(const GridColumn& column, int gridWidth)
{
    // A divisor of 6.0 in a grid 900 pixels wide gives 150; SurplusColumn has divisor 0 and so
    // keeps its fixed 100.
    return column.divisor > 0 ? static_cast<int>(gridWidth / column.divisor) : column.fixedPixels;
}
