#include "Transcript.h"

#include <windows.h>

#include <cstdio>

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

}  // namespace

bool CTranscript::Open(const std::wstring& path)
{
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
    char time[16];
    std::snprintf(time, sizeof(time), "%02u:%02u:%02u.%03u ", now.wHour, now.wMinute, now.wSecond,
                  now.wMilliseconds);
    // One line for every frame: made in a string kept from line to line.
    m_line.assign(time);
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
    m_file.Reset();
}
