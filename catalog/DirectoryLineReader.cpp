#include "DirectoryLineReader.h"

#include "util/CodePage.h"

#include <windows.h>

#include <cstdio>

CDirectoryLineReader::CDirectoryLineReader(size_t bufferSize) : m_bufferSize(bufferSize < 2 ? 2 : bufferSize) {}

bool CDirectoryLineReader::Open(const std::wstring& path)
{
    m_file.Reset(_wfopen(path.c_str(), L"rb"));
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
    return !piece.empty();
}

bool CDirectoryLineReader::ReadText(std::wstring& text)
{
    std::string piece;
    if (!ReadPiece(piece)) {
        text.clear();
        return false;
    }
    if (piece.back() == '\n')
        piece.pop_back();
    text = util::FromCodePage(piece, CP_THREAD_ACP);
    return true;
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
