#include "DirectoryFile.h"

#include "catalog/DirectoryLineReader.h"
#include "util/AtomicFile.h"
#include "util/FileStamp.h"
#include "util/CodePage.h"
#include "util/Handle.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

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

const char kUtf8Mark[] = "\xEF\xBB\xBF";

// The file is valid UTF-8 and holds more than ASCII (or begins with the byte-order mark).
// Text in Windows-1251 with Cyrillic letters is practically never valid UTF-8: its letters
// C0-FF would each have to be followed by bytes 80-BF.
bool IsUtf8Text(const std::wstring& path)
{
    util::CStdFile file(_wfopen(path.c_str(), L"rb"));
    if (!file)
        return false;
    bool beyondAscii = false;
    int pending = 0;       // continuation bytes still due for the current character
    unsigned lowest = 0x80, highest = 0xBF;  // range of the next continuation byte
    unsigned char buffer[65536];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file.Get())) > 0) {
        for (size_t i = 0; i < read; ++i) {
            const unsigned c = buffer[i];
            if (pending > 0) {
                if (c < lowest || c > highest)
                    return false;
                lowest = 0x80;
                highest = 0xBF;
                --pending;
                continue;
            }
            if (c < 0x80)
                continue;
            beyondAscii = true;
            if (c >= 0xC2 && c <= 0xDF) {
                pending = 1;
            } else if (c >= 0xE0 && c <= 0xEF) {
                pending = 2;
                if (c == 0xE0)
                    lowest = 0xA0;   // no overlong forms
                if (c == 0xED)
                    highest = 0x9F;  // no surrogates
            } else if (c >= 0xF0 && c <= 0xF4) {
                pending = 3;
                if (c == 0xF0)
                    lowest = 0x90;
                if (c == 0xF4)
                    highest = 0x8F;
            } else {
                return false;
            }
        }
    }
    return beyondAscii && pending == 0 && !std::ferror(file.Get());
}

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
    m_refusal = ReadRefusal();

    CDirectoryLineReader reader;
    if (!reader.Open(path))
        return DirectoryReadResult::NotOpened;

    const DirectoryKindInfo* info = GetDirectoryKindInfo(m_kind);
    const bool operations = m_kind == DirectoryKind::Operations;
    const UINT codePage = import && IsUtf8Text(path) ? CP_UTF8 : CP_THREAD_ACP;
    const auto refuse = [this, &reader](ReadRefusal::Reason reason) {
        m_refusal = {reason, reader.LineNumber()};
        return DirectoryReadResult::FormatError;
    };
    std::vector<Row> rows;
    std::vector<std::string> fields;
    std::string line;
    std::wstring text;
    Row row;  // reused: each row kept is a copy just as long as its text
    while (reader.ReadRecord(line)) {
        if (import && reader.LineNumber() == 1 && line.compare(0, 3, kUtf8Mark) == 0)
            line.erase(0, 3);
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
                return refuse(ReadRefusal::Reason::OpenQuote);
            fieldCount = fields.size();
            for (size_t i = 0; i < fields.size(); ++i) {
                const bool asItStands = operations && i <= kOperationTypeField;
                const std::wstring field = util::FromCodePage(asItStands ? fields[i] : Trim(fields[i]), codePage);
                if (!IsWritable(field))
                    return refuse(ReadRefusal::Reason::Unwritable);
                row.AddField(field);
                if (i == 0)
                    firstField = field;
            }
        }
        m_fieldCount = std::max(m_fieldCount, static_cast<int>(fieldCount));
        if (fieldCount < kMinimumFields)
            return refuse(ReadRefusal::Reason::TooFewFields);

        if (operations) {
            std::wstring name;
            const std::wstring id = row[kOperationTypeField];
            const bool known = typeNameOf && typeNameOf(id, name);
            if (known)
                row.SetTypeId(id);
            row.Set(kOperationTypeField, known ? name : kUnknownOperationType);
        }
        if (info && info->numberedRows)
            m_highestId = std::max(m_highestId, RecordId(firstField));
        rows.push_back(row);
    }
    // A file that could not be read to its end would come back truncated when saved.
    if (reader.Failed())
        return refuse(ReadRefusal::Reason::ReadError);
    m_rows = std::move(rows);
    return DirectoryReadResult::Read;
}

void CDirectoryFile::DropFirstRow()
{
    if (m_rows.empty())
        return;
    m_rows.erase(m_rows.begin());
    const DirectoryKindInfo* info = GetDirectoryKindInfo(m_kind);
    m_fieldCount = -1;
    m_highestId = 0;
    for (const Row& row : m_rows) {
        m_fieldCount = std::max(m_fieldCount, static_cast<int>(row.FieldCount()));
        if (info && info->numberedRows)
            m_highestId = std::max(m_highestId, RecordId(row[0]));
    }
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
