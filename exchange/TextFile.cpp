/*
 * Turns one received line into a file record, replacing control characters before the real line
 * end is added.
 */
#include "TextFile.h"

#include "exchange/TerminalReplies.h"
#include "util/CodePage.h"

std::string Windows1251Line(const std::wstring& line)
{
    return util::ToCodePage(FileSafeText(line), 1251) + "\r\n";
}
