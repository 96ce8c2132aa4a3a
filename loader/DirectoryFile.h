#pragma once
#include "loader/DirectoryKind.h"

#include <functional>
#include <string>
#include <vector>

enum class DirectoryReadResult {
    Read,
    NotOpened,    // a missing or unreadable file: an empty directory, no message
    FormatError,  // a line with fewer than three fields, or a read error: nothing is kept
};

// A lookup in the configuration project: an operation type's name from its identifier
// when reading, its identifier from the name when writing. False when there is none.
using OperationTypeLookup = std::function<bool(const std::wstring& key, std::wstring& value)>;

// One directory file as the grid editor shows it: rows of fields, without any window.
class CDirectoryFile {
public:
    using Row = std::vector<std::wstring>;  // field N of a line is element N - 1

    static const wchar_t kUnknownOperationType[];

    explicit CDirectoryFile(DirectoryKind kind);

    DirectoryKind Kind() const { return m_kind; }
    std::vector<Row>& Rows() { return m_rows; }
    const std::vector<Row>& Rows() const { return m_rows; }

    // Replaces the rows with the file's lines split at the separator. Fields are trimmed of
    // spaces, CR and LF, except the first two of an operations line; an operations line shows
    // its type's name in field 2, or kUnknownOperationType.
    DirectoryReadResult Read(const std::wstring& path, char separator, const OperationTypeLookup& typeNameOf);
    // The most fields of one line in the last read; -1 when it read no line.
    int FieldCount() const { return m_fieldCount; }
    // The largest identifier (field 1) of the last read for numbered kinds; 0 when none.
    int HighestId() const { return m_highestId; }

    // Data columns: the named fields of the kind, or more when a row is wider. Rows are
    // written that wide; the grid editor gives every row all of its columns.
    int ColumnCount() const;
    // Writes the rows in the thread's ANSI code page, CR LF after each, an operations row
    // with its type's identifier in field 2. The file is replaced only once it is complete;
    // false (old file untouched) on failure, for the journal and for an empty path.
    bool Write(const std::wstring& path, const OperationTypeLookup& typeIdOf) const;

private:
    std::string FormatLine(const Row& row, int columns, const OperationTypeLookup& typeIdOf) const;

    DirectoryKind m_kind;
    std::vector<Row> m_rows;
    int m_fieldCount = -1;
    int m_highestId = 0;
};
