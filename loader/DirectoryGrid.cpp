/*
 * Holds rows in a CDirectoryFile and keeps the columns, numbering and state flags around them in
 * step. Load and Import share ReadInto, which reads through a cached type lookup, may drop a
 * header row, then adds columns for surplus fields and raises the highest identifier. Edits change
 * the rows directly and mark the grid modified. Save may ask its caller two questions before
 * writing, and clears the modified and unread flags only once the write succeeds. Operations that
 * would change a journal's rows or write its file refuse at the start.
 */
#include "loader/DirectoryGrid.h"

#include "catalog/DirectoryLineReader.h"
#include "loader/GridColumns.h"

#include <windows.h>

#include <algorithm>

namespace {

bool IsNumbered(DirectoryKind kind)
{
    const DirectoryKindInfo* info = GetDirectoryKindInfo(kind);
    return info && info->numberedRows;
}

// Kinds whose field 1 is an integer identifier: an import's first line without one there
// is likely a header.
bool HasNumericId(DirectoryKind kind)
{
    return IsNumbered(kind) || kind == DirectoryKind::DocumentPlan;
}

// Accepts outer spaces and one leading sign: " -12 " passes, while "-" alone, a blank text and "1
// 2" do not.
bool IsNumber(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos)
        return false;
    const size_t last = text.find_last_not_of(L' ');
    size_t digits = first + (text[first] == L'-' || text[first] == L'+' ? 1 : 0);
    if (digits > last)
        return false;
    for (; digits <= last; ++digits) {
        if (text[digits] < L'0' || text[digits] > L'9')
            return false;
    }
    return true;
}

}  // namespace

CDirectoryGrid::CDirectoryGrid(DirectoryKind kind, bool journalId, TypeLookups lookups)
    : m_file(kind), m_lookups(std::move(lookups))
{
    for (const GridColumn& column : GridColumnsOf(kind, journalId))
        AddColumn(column);
    // Fixed here, so that columns added by later reads count as surplus and take their heading
    // from their number.
    m_namedColumns = ColumnCount();
}

std::wstring CDirectoryGrid::Heading(int column) const
{
    return column < m_namedColumns ? std::wstring(m_columns[column].heading) : SurplusHeading(column + 1);
}

void CDirectoryGrid::AddColumn(const GridColumn& column)
{
    m_columns.push_back(column);
    // The file is told of each new column, so that rows are written as wide as the grid shows
    // them.
    m_file.WidenTo(ColumnCount());
}

bool CDirectoryGrid::CachedLookup(LookupCache& cache, const OperationTypeLookup& lookup, const std::wstring& key,
                                  std::wstring& value)
{
    auto found = cache.find(key);
    if (found == cache.end()) {
        std::wstring answer;
        // A "not known" answer is cached too, and a missing lookup counts as one. If the lookup
        // throws, nothing is stored for the key.
        const bool known = lookup && lookup(key, answer);
        found = cache.emplace(key, std::make_pair(known, answer)).first;
    }
    value = found->second.second;
    return found->second.first;
}

// A lookup that could not answer leaves no rows and counts as a file that could not be opened.
DirectoryReadResult CDirectoryGrid::ReadInto(const std::wstring& path, bool import, char separator,
                                             const std::function<bool(const std::wstring&, const std::wstring&)>& isHeader)
{
    const OperationTypeLookup typeNameOf = [this](const std::wstring& id, std::wstring& name) {
        return CachedLookup(m_typeNames, m_lookups.nameOf, id, name);
    };
    // Names are kept for one read only, so the next read asks the project again.
    m_typeNames.clear();
    DirectoryReadResult result = DirectoryReadResult::NotOpened;
    try {
        result = import ? m_file.Import(path, separator, typeNameOf) : m_file.Read(path, separator, typeNameOf);
    } catch (const LookupFailure&) {
        m_file.Rows().clear();
    }
    // The order matters: FirstRowMayBeAHeader proves there is a row and a column before Heading(0)
    // and front() are used. The header goes before the counts are taken below, so a wide heading
    // line adds no columns.
    if (result == DirectoryReadResult::Read && import && FirstRowMayBeAHeader() &&
        isHeader(Heading(0), Rows().front()[0]))
        m_file.DropFirstRow();
    if (result == DirectoryReadResult::Read) {
        // Columns are only added: a grid of 5 that reads a line of 7 fields gains two, and a
        // narrower file later leaves all 7.
        while (ColumnCount() < m_file.FieldCount())
            AddColumn(SurplusColumn());
        // The maximum keeps earlier numbers in use: at 40, reading a file whose highest is 12
        // still numbers the next row 41.
        if (IsNumbered(Kind()))
            m_highestId = std::max(m_highestId, m_file.HighestId());
        m_rowsKnown = true;
    }
    m_fieldCount = std::max(m_fieldCount, m_file.FieldCount());
    return result;
}

bool CDirectoryGrid::FirstRowMayBeAHeader() const
{
    return HasNumericId(Kind()) && !Rows().empty() && !m_columns.empty() && !IsNumber(Rows().front()[0]);
}

DirectoryReadResult CDirectoryGrid::Load(const std::wstring& path, char separator)
{
    m_file.Rows().clear();
    const DirectoryReadResult result = ReadInto(path, false, separator, nullptr);
    // Tells a missing file, which Save may create without asking, from one that exists but could
    // not be opened.
    const bool fileThere = ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    m_fileUnread = result == DirectoryReadResult::FormatError || (result == DirectoryReadResult::NotOpened && fileThere);
    return result;
}

bool CDirectoryGrid::Import(const std::wstring& path, char separator,
                            const std::function<bool(const std::wstring& heading, const std::wstring& id)>& isHeader)
{
    if (IsJournal() || ReadInto(path, true, separator, isHeader) != DirectoryReadResult::Read)
        return false;
    // The imported rows are not in the directory file yet, so they count as an unsaved change.
    m_modified = true;
    return true;
}

bool CDirectoryGrid::Edit(int row, int field, const std::wstring& text)
{
    std::vector<CDirectoryFile::Row>& rows = m_file.Rows();
    if (IsJournal() || row < 0 || row >= static_cast<int>(rows.size()) || field < 0 || field >= ColumnCount())
        return false;
    // A type cell is exempt because saving writes an identifier in place of its name, so the name
    // may hold ';'.
    if (!IsTypeField(field) && !CDirectoryFile::IsWritable(text))
        return false;
    CDirectoryFile::Row& cells = rows[row];
    // Another type was chosen: its identifier comes from its name when saving.
    if (IsTypeField(field) && cells[field] != text)
        cells.SetTypeId(std::wstring());
    cells.Set(field, text);
    m_modified = true;
    m_rowsKnown = true;
    // A higher identifier entered by hand moves the numbering on, so that AddRow does not give it
    // out again.
    if (field == 0 && IsNumbered(Kind()))
        m_highestId = std::max(m_highestId, RecordId(text));
    return true;
}

int CDirectoryGrid::AddRow()
{
    if (IsJournal())
        return -1;
    CDirectoryFile::Row row(ColumnCount());
    // Incremented before use: after 7 the new row gets 8, and the first row of an empty directory
    // gets 1.
    if (IsNumbered(Kind()))
        row.Set(0, std::to_wstring(++m_highestId));
    if (Kind() == DirectoryKind::Operations)
        row.Set(3, L"1");
    m_file.Rows().push_back(std::move(row));
    m_modified = true;
    m_rowsKnown = true;
    return static_cast<int>(Rows().size()) - 1;
}

bool CDirectoryGrid::DeleteRow(int row)
{
    std::vector<CDirectoryFile::Row>& rows = m_file.Rows();
    if (IsJournal() || row < 0 || row >= static_cast<int>(rows.size()))
        return false;
    // The highest identifier stays as it is, so deleting the last row does not free its number for
    // the next one.
    rows.erase(rows.begin() + row);
    m_modified = true;
    m_rowsKnown = true;
    return true;
}

void CDirectoryGrid::Clear()
{
    if (IsJournal())
        return;
    m_file.Rows().clear();
    m_modified = true;
    m_rowsKnown = true;
    m_highestId = 0;
}

// A journal that is still there (locked by another program) keeps its rows.
bool CDirectoryGrid::DeleteJournalFile(const std::wstring& path)
{
    // A file that is already gone counts as deleted. GetLastError is read straight after the
    // failed call, before another call can change it.
    if (!IsJournal() || (!::DeleteFileW(path.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND))
        return false;
    m_file.Rows().clear();
    m_rowsKnown = true;
    return true;
}

CDirectoryGrid::SaveOutcome CDirectoryGrid::Save(const std::wstring& path, const SaveQuestions& questions)
{
    if (IsJournal())
        return SaveOutcome::Failed;
    // An empty path skips both questions and ends as Failed, since Write refuses it.
    if (!path.empty() && m_fileUnread && !questions.replaceUnread(path))
        return SaveOutcome::NotSaved;
    std::wstring target = path;
    if (!path.empty() && m_file.ChangedOnDisk(path)) {
        // The answer may name another file, which is then written while the one at path stays
        // untouched.
        target = questions.targetAfterChange(path);
        if (target.empty())
            return SaveOutcome::NotSaved;
    }
    m_rowsKnown = true;
    m_fieldCount = ColumnCount();
    m_typeIds.clear();
    const OperationTypeLookup typeIdOf = [this](const std::wstring& name, std::wstring& id) {
        return CachedLookup(m_typeIds, m_lookups.idOf, name, id);
    };
    try {
        if (!m_file.Write(target, typeIdOf))
            return SaveOutcome::Failed;
    } catch (const LookupFailure&) {
        return SaveOutcome::Failed;
    }
    // Reached only after a complete write, so a failed save still shows the grid as modified and
    // asks again about an unread file.
    m_fileUnread = false;
    m_modified = false;
    return SaveOutcome::Saved;
}
