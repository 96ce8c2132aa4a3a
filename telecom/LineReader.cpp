/*
 * Takes one line at a time off the front of the pending bytes, passing over empty ones.
 */
#include "LineReader.h"

#include "LinkFrame.h"

LineReader::Result LineReader::Next(std::string& line)
{
    for (;;) {
        const std::size_t end = m_pending.find('\n');
        // One byte over the limit still passes, as it may be the CR.
        if (end == std::string::npos)
            return m_pending.size() > kMaxFrameBytes + 1 ? Result::TooLong : Result::NeedMore;
        line.assign(m_pending, 0, end);
        m_pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > kMaxFrameBytes)
            return Result::TooLong;
        if (!line.empty())
            return Result::Line;
    }
}
