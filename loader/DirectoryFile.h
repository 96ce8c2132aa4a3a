#pragma once
#include "catalog/Directories.h"
#include "loader/DirectoryRow.h"
#include "util/FileStamp.h"

#include <functional>
#include <string>
#include <vector>

enum class DirectoryReadResult {
    Read,
    NotOpened,    // a missing or unreadable file: an empty directory, no message
    FormatError,  // a line with fewer than three fields, or a read error: nothing is kept
};

// Why the last read ended in a format error, and on which line of the file.
struct ReadRefusal {
    enum class Reason {
        None,
        TooFewFields,
        OpenQuote,   // an import's quote left open at the end of its line
        Unwritable,  // an import's field holding ';', CR or LF
        ReadError,
    };
    Reason reason = Reason::None;
    int line = 0;
};

// A lookup in the configuration project: an operation type's name from its identifier
// when reading, its identifier from the name when writing. False when there is none.
using OperationTypeLookup = std::function<bool(const std::wstring& key, std::wstring& value)>;

// One directory file as the grid editor shows it: rows of fields, without any window.
class CDirectoryFile {
public:
    // Field N of a line is element N - 1. An operations row read with a known type also
    // keeps that type's identifier, which is written back as long as it is not cleared
    // (the grid clears it when the type cell changes): another type may have the same name.
    using Row = CDirectoryRow;

    static const wchar_t kUnknownOperationType[];

    explicit CDirectoryFile(DirectoryKind kind);

    DirectoryKind Kind() const { return m_kind; }
    std::vector<Row>& Rows() { return m_rows; }
    const std::vector<Row>& Rows() const { return m_rows; }

    // Replaces the rows with the file's lines split at the separator; empty lines are no
    // records. Fields are trimmed of spaces, CR and LF, except the first two of an operations
    // line; an operations line shows its type's name in field 2, or kUnknownOperationType.
    DirectoryReadResult Read(const std::wstring& path, char separator, const OperationTypeLookup& typeNameOf);
    // Reads a CSV file as Read does, and also: a file that is valid UTF-8 and not plain ASCII
    // (or begins with the UTF-8 byte-order mark) is UTF-8; a field in double quotes is
    // unquoted ("" is one quote, a separator inside does not split), and a quote left open
    // at the end of its line is a format error; so is a field holding ';', CR or LF, which
    // no directory file can carry.
    DirectoryReadResult Import(const std::wstring& path, char separator, const OperationTypeLookup& typeNameOf);
    // What ended the last read in a format error.
    const ReadRefusal& Refusal() const { return m_refusal; }
    // Drops the first row (a header line of an import), with its part in the counts.
    void DropFirstRow();
    // The most fields of one line in the last read; -1 when it read no line.
    int FieldCount() const { return m_fieldCount; }
    // The largest identifier (field 1) of the last read for numbered kinds; 0 when none.
    int HighestId() const { return m_highestId; }

    // Data columns: the named fields of the kind, or more when a row is wider. Rows are
    // written that wide; the grid editor gives every row all of its columns.
    int ColumnCount() const;
    // Writes at least this many columns from now on (the grid keeps the columns it made).
    void WidenTo(int columns) { m_minimumColumns = columns; }
    // A field text that a directory file can carry: no ';', CR or LF.
    static bool IsWritable(const std::wstring& field);
    // Writes the rows in the thread's ANSI code page, CR LF after each, an operations row
    // with its kept type identifier in field 2, or else the identifier of the name there.
    // The file is replaced only once it is complete; false (old file untouched) on failure,
    // for the journal, for an empty path and for a field that is not writable.
    bool Write(const std::wstring& path, const OperationTypeLookup& typeIdOf);
    // The file at path is not what the last Read found there, or the last Write left: another
    // program has written (or created, or deleted) it since. False while the file cannot be read.
    bool ChangedOnDisk(const std::wstring& path) const;

private:
    DirectoryReadResult ReadLines(const std::wstring& path, char separator, const OperationTypeLookup& typeNameOf,
                                  bool import);
    bool FormatLine(const Row& row, int columns, const OperationTypeLookup& typeIdOf, std::wstring& line) const;

    DirectoryKind m_kind;
    std::vector<Row> m_rows;
    int m_fieldCount = -1;
    int m_highestId = 0;
    ReadRefusal m_refusal;
    int m_minimumColumns = 0;
    util::FileStamp m_stamp;
};
