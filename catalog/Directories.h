#pragma once
#include <cstddef>
#include <string>

// The files a project exchanges with the terminal: the seven directories, the info table
// and the journal. The values are fixed: the grid editor and the loader window select
// the directories 0 to 6 by number, the journal is 10.
enum class DirectoryKind {
    Operations = 0,
    Employees = 1,
    Addresses = 2,
    Documents = 3,
    Wares = 4,
    WaresSN = 5,
    DocumentPlan = 6,
    Journal = 10,
    InfoTable = 11,
};

// One data column of the grid editor.
struct GridColumn {
    const wchar_t* heading;
    double divisor;     // width = grid client width / divisor; 0 when fixed
    int fixedPixels;    // width when there is no divisor
    bool rightAligned;  // in the grid
    bool editRight;     // in the in-place edit
};

// The named fields of a file, field 1 first.
struct GridColumnTable {
    template <std::size_t N>
    constexpr GridColumnTable(const GridColumn (&table)[N]) : columns(table), count(static_cast<int>(N))
    {
    }
    constexpr GridColumnTable() = default;

    const GridColumn* begin() const { return columns; }
    const GridColumn* end() const { return columns + count; }

    const GridColumn* columns = nullptr;
    int count = 0;
};

// The path values of the project's files.
struct DirectoryPaths {
    std::wstring operationsPath;
    std::wstring employeesPath;
    std::wstring addressesPath;
    std::wstring documentsPath;
    std::wstring waresPath;
    std::wstring waresSnPath;
    std::wstring documentPlanPath;
    std::wstring journalPath;
    std::wstring infoTablePath;
};

// How the upload sends a file and tells its failures.
struct DirectoryUploadInfo {
    const wchar_t* command;  // null: the file is never uploaded
    const wchar_t* stageLabel;
    int openFailureCode;
    int readFailureCode;
    const wchar_t* notOpened;
    const wchar_t* commandNotTaken;
    const wchar_t* lineNotRead;
    const wchar_t* recordNotTaken;
};

// The file's row in the loader window; 0 for a file without one.
struct DirectoryLoaderRow {
    int check;
    int label;
    int edit;
};

struct DirectoryKindInfo {
    DirectoryKind kind;
    std::wstring DirectoryPaths::*path;
    const wchar_t* fileSuffix;   // after the project's file stem, e.g. "_opers.ux3"; or
    const wchar_t* fileName;     // a name of its own in the data folder
    const wchar_t* editorTitle;  // title of the grid editor
    const wchar_t* label;        // label in the loader window; for the journal its group
    GridColumnTable columns;     // the named fields; the journal's without its "id"
    bool numberedRows;           // field 1 is an identifier that new rows continue
    DirectoryUploadInfo upload;
    DirectoryLoaderRow loaderRow;

    bool HasLoaderRow() const { return loaderRow.check != 0; }
    bool IsUploaded() const { return upload.command != nullptr; }
};

// Every file of the catalogue; the uploaded ones in the order of sending, which is also
// the order of the upload's selection.
struct DirectoryRange {
    const DirectoryKindInfo* first;
    const DirectoryKindInfo* last;
    const DirectoryKindInfo* begin() const { return first; }
    const DirectoryKindInfo* end() const { return last; }
};
DirectoryRange Directories();

// Null for a value that is no kind.
const DirectoryKindInfo* GetDirectoryKindInfo(DirectoryKind kind);
