#include "Transcript.h"

#include <windows.h>

#include <cstdio>

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

// "07", "059": the value in that many decimal digits.
void AppendDigits(unsigned value, int digits, std::string& out)
{
    char text[8];
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        text[i] = static_cast<char>('0' + value % 10);
    out.append(text, digits);
}

}  // namespace

bool CTranscript::Open(const std::wstring& path)
{
    // Binary mode keeps each line end a single LF.
    m_file.Reset(_wfopen(path.c_str(), L"wb"));
    // A window of requests logs in one write rather than one per line.
    return m_file && std::setvbuf(m_file.Get(), nullptr, _IOFBF, kBufferBytes) == 0;
}

void CTranscript::Log(const char* direction, const LinkFrame& frame)
{
    if (!m_file)
        return;
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    // One line for every frame: made in a string kept from line to line.
    m_line.clear();
    AppendDigits(now.wHour, 2, m_line);
    m_line += ':';
    AppendDigits(now.wMinute, 2, m_line);
    m_line += ':';
    AppendDigits(now.wSecond, 2, m_line);
    m_line += '.';
    AppendDigits(now.wMilliseconds, 3, m_line);
    m_line += ' ';
    m_line += direction;
    m_line += ' ';
    AppendFrame(frame, m_line);
    m_line += '\n';
    if (std::fwrite(m_line.data(), 1, m_line.size(), m_file.Get()) != m_line.size())
        Fail();
}

void CTranscript::Flush()
{
    if (m_file && std::fflush(m_file.Get()) != 0)
        Fail();
}

void CTranscript::Fail()
{
    std::fprintf(stderr, "termsim: the transcript cannot be written; it ends here\n");
    // With the file gone, later Log and Flush calls do nothing.
    m_file.Reset();
}
