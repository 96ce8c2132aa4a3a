#pragma once

// The file kinds that the grid editor and the loader window select by number.
// The values are fixed: the journal is 10.
enum class DirectoryKind {
    Operations = 0,
    Employees = 1,
    Addresses = 2,
    Documents = 3,
    Wares = 4,
    WaresSN = 5,
    DocumentPlan = 6,
    Journal = 10,
};

struct DirectoryKindInfo {
    DirectoryKind kind;
    const wchar_t* fileSuffix;   // after the project's file stem, e.g. "_opers.ux3"
    const wchar_t* editorTitle;  // title of the grid editor
    const wchar_t* label;        // label in the loader window; for the journal its group
    int namedFields;             // fields the record layout names; journal without its "id"
    bool numberedRows;           // field 1 is an identifier that new rows continue
};

// Null for a value that is no kind.
const DirectoryKindInfo* GetDirectoryKindInfo(DirectoryKind kind);
