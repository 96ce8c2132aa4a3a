/*
 * Cuts a byte stream into lines: Append adds bytes, and Next moves m_start past each line it
 * takes.
 */
#include "FrameLineReader.h"

#include "LinkFrame.h"

void CFrameLineReader::Append(const char* data, std::size_t size)
{
    // Dropping each line as it is taken would move the rest of a window per line.
    m_pending.erase(0, m_start);
    m_start = 0;
    m_pending.append(data, size);
}

CFrameLineReader::Result CFrameLineReader::Next(std::string& line)
{
    for (;;) {
        const std::size_t end = m_pending.find('\n', m_start);
        // The extra byte leaves room for a '\r' whose '\n' has not arrived yet.
        if (end == std::string::npos)
            return m_pending.size() - m_start > kMaxFrameBytes + 1 ? Result::TooLong : Result::NeedMore;
        // From "ab\r\n\ncd" the calls give "ab", then skip the empty line and answer NeedMore,
        // with "cd" kept.
        line.assign(m_pending, m_start, end - m_start);
        m_start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > kMaxFrameBytes)
            return Result::TooLong;
        if (!line.empty())
            return Result::Line;
    }
}

std::string CFrameLineReader::TakeUnread()
{
    std::string unread = m_pending.substr(m_start);
    m_pending.clear();
    m_start = 0;
    return unread;
}
