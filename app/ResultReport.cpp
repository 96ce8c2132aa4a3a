/*
 * Formats the result line and writes text files in a fixed encoding.
 */
#include "ResultReport.h"

#include "util/AtomicFile.h"
#include "util/CodePage.h"

#include <string>

std::wstring ReportLine(int code, const std::wstring& diagnosticText)
{
    return std::to_wstring(code) + L";" + ResultCodeText(code) + L";" + diagnosticText + L"\n";
}

bool WriteWindows1251TextFile(const std::wstring& path, const std::wstring& text)
{
    std::string bytes;
    // Converted first, then expanded: "a\nb" becomes "a\r\nb", so callers pass bare LF.
    for (const char c : util::ToCodePage(text, 1251)) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return WriteFileAtomically(path, bytes);
}
