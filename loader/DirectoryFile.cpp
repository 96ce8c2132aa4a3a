#include "DirectoryFile.h"

#include "loader/LineReader.h"
#include "util/AtomicFile.h"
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

// The C library's atoi, with values beyond int held at its limits.
int Atoi(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::max<long>(INT_MIN, std::min<long>(INT_MAX, value)));
}

std::wstring FromAnsi(const std::string& bytes)
{
    return util::FromCodePage(bytes, CP_THREAD_ACP);
}

}  // namespace

const wchar_t CDirectoryFile::kUnknownOperationType[] = L"!НЕ ОПРЕДЕЛЕНО!";

CDirectoryFile::CDirectoryFile(DirectoryKind kind) : m_kind(kind) {}

DirectoryReadResult CDirectoryFile::Read(const std::wstring& path, char separator,
                                         const OperationTypeLookup& typeNameOf)
{
    m_rows.clear();
    m_fieldCount = -1;
    m_highestId = 0;

    CLineReader reader;
    if (!reader.Open(path))
        return DirectoryReadResult::NotOpened;

    const DirectoryKindInfo* info = GetDirectoryKindInfo(m_kind);
    const bool operations = m_kind == DirectoryKind::Operations;
    std::vector<Row> rows;
    std::string line;
    while (reader.ReadPiece(line)) {
        const std::vector<std::string> fields = SplitFields(line, separator);
        m_fieldCount = std::max(m_fieldCount, static_cast<int>(fields.size()));
        if (fields.size() < kMinimumFields)
            return DirectoryReadResult::FormatError;

        Row row;
        for (size_t i = 0; i < fields.size(); ++i) {
            const bool asItStands = operations && i <= kOperationTypeField;
            row.push_back(FromAnsi(asItStands ? fields[i] : Trim(fields[i])));
        }
        if (operations) {
            std::wstring name;
            const bool known = typeNameOf && typeNameOf(row[kOperationTypeField], name);
            row[kOperationTypeField] = known ? name : kUnknownOperationType;
        }
        if (info && info->numberedRows)
            m_highestId = std::max(m_highestId, Atoi(fields[0]));
        rows.push_back(std::move(row));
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
    size_t columns = info ? static_cast<size_t>(info->namedFields) : 0;
    for (const Row& row : m_rows)
        columns = std::max(columns, row.size());
    return static_cast<int>(columns);
}

bool CDirectoryFile::Write(const std::wstring& path, const OperationTypeLookup& typeIdOf) const
{
    if (m_kind == DirectoryKind::Journal || path.empty())
        return false;
    const int columns = ColumnCount();
    std::string content;
    for (const Row& row : m_rows)
        content += FormatLine(row, columns, typeIdOf);
    return WriteFileAtomically(path, content);
}

std::string CDirectoryFile::FormatLine(const Row& row, int columns, const OperationTypeLookup& typeIdOf) const
{
    const auto cell = [&row](int column) {
        return static_cast<size_t>(column) < row.size() ? row[column] : std::wstring();
    };
    // The optional last field goes with its separator when it is empty and the row has
    // no surplus fields.
    int fields = columns;
    const bool optionalLast = (m_kind == DirectoryKind::Operations && columns == 6) ||
                              (m_kind == DirectoryKind::Wares && columns == 4);
    if (optionalLast && cell(columns - 1).empty())
        --fields;

    std::string line;
    for (int column = 0; column < fields; ++column) {
        std::wstring text = cell(column);
        if (m_kind == DirectoryKind::Operations && column == static_cast<int>(kOperationTypeField)) {
            std::wstring id;
            text = typeIdOf && typeIdOf(text, id) ? id : std::wstring();
        }
        if (column > 0)
            line += ';';
        line += util::ToCodePage(text, CP_THREAD_ACP);
    }
    return line + "\r\n";
}
