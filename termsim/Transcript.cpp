#include "Transcript.h"

#include <windows.h>

bool Transcript::Open(const std::wstring& path)
{
    m_file.reset(_wfopen(path.c_str(), L"wb"));
    return m_file != nullptr;
}

void Transcript::Log(const char* direction, const LinkFrame& frame)
{
    if (!m_file)
        return;
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    char time[16];
    std::snprintf(time, sizeof(time), "%02u:%02u:%02u.%03u", now.wHour, now.wMinute, now.wSecond,
                  now.wMilliseconds);
    const std::string line = std::string(time) + ' ' + direction + ' ' + FormatFrame(frame) + '\n';
    std::fwrite(line.data(), 1, line.size(), m_file.get());
    std::fflush(m_file.get());
}
