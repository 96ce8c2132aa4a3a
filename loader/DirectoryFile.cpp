#include "DirectoryFile.h"

#include "catalog/DirectoryLineReader.h"
#include "util/AtomicFile.h"
#include "util/FileStamp.h"
#include "util/CodePage.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

const size_t kMinimumFields = 3;
const size_t kOperationTypeField = 1;

std::string Trim(const std::string& field)
{
    const char* const blanks = " \r\n";
    const size_t first = field.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return field.substr(first, field.find_last_not_of(blanks) - first + 1);
}

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\r' || c == L'\n';
}

// The C library's atoi, with values beyond int held at its limits.
int Atoi(const std::wstring& text)
{
    const long value = std::wcstol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::max<long>(INT_MIN, std::min<long>(INT_MAX, value)));
}

const char kUtf8Mark[] = "\xEF\xBB\xBF";

// A CSV line split at the separator outside double quotes. A field whose first non-blank
// character is a quote runs to the closing quote ("" inside is one quote) and keeps what
// follows it up to the separator. False when a quote is left open.
bool SplitQuotedFields(const std::string& line, char separator, std::vector<std::string>& fields)
{
    fields.clear();
    size_t pos = 0;
    for (;;) {
        std::string field;
        const size_t first = line.find_first_not_of(' ', pos);
        if (first != std::string::npos && line[first] == '"') {
            size_t at = first + 1;
            for (;;) {
                if (at >= line.size())
                    return false;
                if (line[at] == '"') {
                    if (at + 1 < line.size() && line[at + 1] == '"') {
                        field += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                field += line[at++];
            }
            pos = at;
        }
        const size_t end = line.find(separator, pos);
        field += line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        fields.push_back(field);
        if (end == std::string::npos)
            return true;
        pos = end + 1;
    }
}

std::string WithoutLineEnd(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

}  // namespace

const wchar_t CDirectoryFile::kUnknownOperationType[] = L"!НЕ ОПРЕДЕЛЕНО!";

CDirectoryFile::CDirectoryFile(DirectoryKind kind) : m_kind(kind) {}

DirectoryReadResult CDirectoryFile::Read(const std::wstring& path, char separator,
                                         const OperationTypeLookup& typeNameOf)
{
    // Stamped before the read: a write while it reads then shows as a change.
    const util::FileStamp stamp = util::FileStamp::Of(path);
    const DirectoryReadResult result = ReadLines(path, separator, typeNameOf, false);
    m_stamp = stamp;
    return result;
}

bool CDirectoryFile::ChangedOnDisk(const std::wstring& path) const
{
    // A file another program holds locked cannot be compared; the write then fails on its own.
    const util::FileStamp now = util::FileStamp::Of(path);
    return !now.unreadable && now != m_stamp;
}

DirectoryReadResult CDirectoryFile::Import(const std::wstring& path, char separator,
                                           const OperationTypeLookup& typeNameOf)
{
    return ReadLines(path, separator, typeNameOf, true);
}

bool CDirectoryFile::IsWritable(const std::wstring& field)
{
    return field.find_first_of(L";\r\n") == std::wstring::npos;
}

DirectoryReadResult CDirectoryFile::ReadLines(const std::wstring& path, char separator,
                                              const OperationTypeLookup& typeNameOf, bool import)
{
    m_rows.clear();
    m_fieldCount = -1;
    m_highestId = 0;
    m_unwritableLine = 0;

    CDirectoryLineReader reader;
    if (!reader.Open(path))
        return DirectoryReadResult::NotOpened;

    const DirectoryKindInfo* info = GetDirectoryKindInfo(m_kind);
    const bool operations = m_kind == DirectoryKind::Operations;
    UINT codePage = CP_THREAD_ACP;
    std::vector<Row> rows;
    std::vector<std::string> fields;
    std::string line;
    std::wstring text;
    Row row;  // reused: each row kept is a copy just as long as its text
    for (int lineNumber = 1; reader.ReadPiece(line); ++lineNumber) {
        if (import && lineNumber == 1 && line.compare(0, 3, kUtf8Mark) == 0) {
            codePage = CP_UTF8;
            line.erase(0, 3);
        }
        row.Clear();
        std::wstring firstField;
        size_t fieldCount = 0;
        if (!import) {
            // The separator is ASCII, so the line is converted once and split afterwards.
            text = util::FromCodePage(line, codePage);
            for (size_t start = 0;; ++fieldCount) {
                const size_t end = std::min(text.find(static_cast<wchar_t>(separator), start), text.size());
                size_t first = start, last = end;
                if (!(operations && fieldCount <= kOperationTypeField)) {
                    while (first < last && IsBlank(text[first]))
                        ++first;
                    while (last > first && IsBlank(text[last - 1]))
                        --last;
                }
                row.AddField(text.data() + first, last - first);
                if (fieldCount == 0)
                    firstField.assign(text, first, last - first);
                if (end == text.size())
                    break;
                start = end + 1;
            }
            ++fieldCount;
        } else {
            if (!SplitQuotedFields(WithoutLineEnd(line), separator, fields))
                return DirectoryReadResult::FormatError;
            fieldCount = fields.size();
            for (size_t i = 0; i < fields.size(); ++i) {
                const bool asItStands = operations && i <= kOperationTypeField;
                const std::wstring field = util::FromCodePage(asItStands ? fields[i] : Trim(fields[i]), codePage);
                if (!IsWritable(field)) {
                    m_unwritableLine = lineNumber;
                    return DirectoryReadResult::FormatError;
                }
                row.AddField(field);
                if (i == 0)
                    firstField = field;
            }
        }
        m_fieldCount = std::max(m_fieldCount, static_cast<int>(fieldCount));
        if (fieldCount < kMinimumFields)
            return DirectoryReadResult::FormatError;

        if (operations) {
            std::wstring name;
            const std::wstring id = row[kOperationTypeField];
            const bool known = typeNameOf && typeNameOf(id, name);
            if (known)
                row.SetTypeId(id);
            row.Set(kOperationTypeField, known ? name : kUnknownOperationType);
        }
        if (info && info->numberedRows)
            m_highestId = std::max(m_highestId, Atoi(firstField));
        rows.push_back(row);
    }
    // A file that could not be read to its end would come back truncated when saved.
    if (reader.Failed())
        return DirectoryReadResult::FormatError;
    m_rows = std::move(rows);
    return DirectoryReadResult::Read;
}

int CDirectoryFile::ColumnCount() const
{
    const DirectoryKindInfo* info = GetDirectoryKindInfo(m_kind);
    size_t columns = std::max(info ? info->columns.count : 0, m_minimumColumns);
    for (const Row& row : m_rows)
        columns = std::max(columns, row.FieldCount());
    return static_cast<int>(columns);
}

bool CDirectoryFile::Write(const std::wstring& path, const OperationTypeLookup& typeIdOf)
{
    if (m_kind == DirectoryKind::Journal || path.empty())
        return false;
    const int columns = ColumnCount();
    // Line by line into the temporary file: a million rows are not copied whole once more.
    CAtomicFile file(path);
    if (!file.Open())
        return false;
    std::wstring line;
    for (const Row& row : m_rows) {
        if (!FormatLine(row, columns, typeIdOf, line) || !file.Write(util::ToCodePage(line, CP_THREAD_ACP)))
            return false;
    }
    if (!file.Replace())
        return false;
    m_stamp = util::FileStamp::Of(path);
    return true;
}

// False for a field that the line could not carry.
bool CDirectoryFile::FormatLine(const Row& row, int columns, const OperationTypeLookup& typeIdOf,
                                std::wstring& line) const
{
    const auto cell = [&row](int column) { return row[column]; };
    // The optional last field goes with its separator when it is empty and the row has
    // no surplus fields.
    int fields = columns;
    const bool optionalLast = (m_kind == DirectoryKind::Operations && columns == 6) ||
                              (m_kind == DirectoryKind::Wares && columns == 4);
    if (optionalLast && cell(columns - 1).empty())
        --fields;

    line.clear();
    for (int column = 0; column < fields; ++column) {
        std::wstring text = cell(column);
        if (m_kind == DirectoryKind::Operations && column == static_cast<int>(kOperationTypeField)) {
            std::wstring id;
            const std::wstring typeId = row.TypeId();
            if (!typeId.empty())
                text = typeId;
            else
                text = typeIdOf && typeIdOf(text, id) ? id : std::wstring();
        }
        if (!IsWritable(text))
            return false;
        if (column > 0)
            line += L';';
        line += text;
    }
    line += L"\r\n";
    return true;
}
