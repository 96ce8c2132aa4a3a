#pragma once
#include "loader/DirectoryFile.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The rules of the directory grid editor over one directory file, without any window:
// its columns, its rows and how they are edited, numbered, imported and saved. For the
// journal a read-only view whose file can only be deleted. Fields and columns count from
// 0 here; the editor's list shows field N in its column N + 1.
class CDirectoryGrid {
public:
    // Thrown by an operation type lookup that could not answer, once it has told why:
    // the read or save it was asked for fails.
    struct LookupFailure {};

    // The operation type lookups of the configuration project; each is asked once per key
    // and read or save.
    struct TypeLookups {
        OperationTypeLookup nameOf;
        OperationTypeLookup idOf;
    };

    // Asked before a save replaces a file that is not what the grid shows.
    struct SaveQuestions {
        // The file could not be read: true replaces it with the grid.
        std::function<bool(const std::wstring& path)> replaceUnread;
        // Another program wrote the file since it was read: the path to write to (the same
        // one to overwrite it), empty for not saving.
        std::function<std::wstring(const std::wstring& path)> targetAfterChange;
    };
    enum class SaveOutcome { Saved, Failed, NotSaved };

    // The named columns of the kind; the journal's with its identifier column when journalId.
    CDirectoryGrid(DirectoryKind kind, bool journalId, TypeLookups lookups);

    DirectoryKind Kind() const { return m_file.Kind(); }
    bool IsJournal() const { return Kind() == DirectoryKind::Journal; }
    const std::vector<GridColumn>& Columns() const { return m_columns; }
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    std::wstring Heading(int column) const;
    const std::vector<CDirectoryFile::Row>& Rows() const { return m_file.Rows(); }
    // The rows, or -1 while the grid holds no file's rows and no edit (nothing read yet).
    int RowCount() const { return m_rowsKnown ? static_cast<int>(Rows().size()) : -1; }
    // The most fields of a line read, or the columns saved last; -1 before either.
    int FieldCount() const { return m_fieldCount; }
    bool IsModified() const { return m_modified; }
    // The operations' type column: a choice from the project's types.
    bool IsTypeField(int field) const { return Kind() == DirectoryKind::Operations && field == 1; }
    // What ended the last read in a format error.
    const ReadRefusal& Refusal() const { return m_file.Refusal(); }

    // Replaces the rows with the directory file's. A file that is there but gave no rows
    // (a format error, or it could not be opened) is not saved over unasked.
    DirectoryReadResult Load(const std::wstring& path, char separator);
    // Replaces the rows with a CSV file's. When the first line has no number where the kind
    // has an integer identifier, isHeader(heading of field 1, the text there) says whether
    // it is a line of headings and is dropped.
    bool Import(const std::wstring& path, char separator,
                const std::function<bool(const std::wstring& heading, const std::wstring& id)>& isHeader);

    // Stores a cell's text. False when the row or field is outside the grid, or the text
    // holds ';', CR or LF, which a directory line cannot carry: the cell stays as it was.
    bool Edit(int row, int field, const std::wstring& text);
    // Adds an empty row (numbered after the highest identifier where the kind numbers its
    // rows) at the end; its index, or -1 for the journal.
    int AddRow();
    bool DeleteRow(int row);
    // Empties a directory; its numbering starts again at 1.
    void Clear();
    // The journal's file goes and with it the rows; false while it is still there.
    bool DeleteJournalFile(const std::wstring& path);

    // Writes the rows into path (a journal is never written). Asks first when the file
    // could not be read, or when another program wrote it since; the rows stay whatever
    // the answer.
    SaveOutcome Save(const std::wstring& path, const SaveQuestions& questions);

private:
    using LookupCache = std::map<std::wstring, std::pair<bool, std::wstring>>;
    static bool CachedLookup(LookupCache& cache, const OperationTypeLookup& lookup, const std::wstring& key,
                             std::wstring& value);
    DirectoryReadResult ReadInto(const std::wstring& path, bool import, char separator,
                                 const std::function<bool(const std::wstring&, const std::wstring&)>& isHeader);
    bool FirstRowMayBeAHeader() const;
    void AddColumn(const GridColumn& column);

    CDirectoryFile m_file;
    TypeLookups m_lookups;
    std::vector<GridColumn> m_columns;
    int m_namedColumns = 0;
    bool m_modified = false;
    bool m_rowsKnown = false;
    bool m_fileUnread = false;  // the directory file is there but could not be read
    int m_fieldCount = -1;
    int m_highestId = 0;
    // Lookups of one read or save, so that a large file asks the project once per type.
    LookupCache m_typeNames, m_typeIds;
};
