#include "DirectoryLineReader.h"

#include "util/CodePage.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cwchar>

CDirectoryLineReader::CDirectoryLineReader(size_t bufferSize) : m_bufferSize(bufferSize < 2 ? 2 : bufferSize) {}

bool CDirectoryLineReader::Open(const std::wstring& path)
{
    m_file.Reset(_wfopen(path.c_str(), L"rb"));
    m_lineNumber = 0;
    m_atLineStart = true;
    return static_cast<bool>(m_file);
}

bool CDirectoryLineReader::ReadPiece(std::string& piece)
{
    piece.clear();
    if (!m_file)
        return false;
    while (piece.size() < m_bufferSize - 1) {
        const int c = NextChar();
        if (c == EOF)
            break;
        piece.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    if (piece.empty())
        return false;
    if (m_atLineStart)
        ++m_lineNumber;
    m_atLineStart = piece.back() == '\n';
    return true;
}

bool CDirectoryLineReader::ReadRecord(std::string& record)
{
    while (ReadPiece(record)) {
        if (record.back() == '\n')
            record.pop_back();
        if (!record.empty())
            return true;
    }
    return false;
}

bool CDirectoryLineReader::ReadRecordText(std::wstring& record)
{
    std::string bytes;
    if (!ReadRecord(bytes)) {
        record.clear();
        return false;
    }
    record = util::FromCodePage(bytes, CP_THREAD_ACP);
    return true;
}

int RecordId(const std::wstring& field)
{
    const long value = std::wcstol(field.c_str(), nullptr, 10);
    return static_cast<int>(std::max<long>(INT_MIN, std::min<long>(INT_MAX, value)));
}

bool CDirectoryLineReader::Failed() const
{
    return m_file && std::ferror(m_file.Get()) != 0;
}

// One character of the text-mode stream: CR LF reads as LF, a lone CR stays. The file
// belongs to this reader alone, so the stream's lock is not taken for every character
// (a million-line file is some 70 million of them).
int CDirectoryLineReader::NextChar()
{
    const int c = _getc_nolock(m_file.Get());
    if (c != '\r')
        return c;
    const int next = _getc_nolock(m_file.Get());
    if (next == '\n')
        return '\n';
    if (next != EOF)
        std::ungetc(next, m_file.Get());
    return c;
}
