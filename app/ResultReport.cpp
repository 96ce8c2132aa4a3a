/*
 * Turns a result code into its text, builds the one-line report from it and writes text files in
 * Windows-1251.
 */
#include "ResultReport.h"

#include "util/AtomicFile.h"
#include "util/CodePage.h"

#include <iterator>
#include <string>

namespace {

// The macro turns each entry of the included list into a table row, so codes and texts are
// maintained there.
const ResultCodeEntry kCodeTexts[] = {
#define RESULT_CODE(code, text) {code, text},
#include "ResultCodes.inc"
#undef RESULT_CODE
};

}  // namespace

const wchar_t kUnknownResultCodeText[] = L"Неизвестный код ошибки";

std::vector<ResultCodeEntry> ResultCodeTable()
{
    return {std::begin(kCodeTexts), std::end(kCodeTexts)};
}

const wchar_t* ResultCodeText(int code)
{
    for (const ResultCodeEntry& entry : kCodeTexts)
        if (entry.code == code)
            return entry.text;
    return kUnknownResultCodeText;
}

std::wstring ReportLine(int code, const std::wstring& diagnosticText)
{
    return std::to_wstring(code) + L";" + ResultCodeText(code) + L";" + diagnosticText + L"\n";
}

bool WriteWindows1251TextFile(const std::wstring& path, const std::wstring& text)
{
    std::string bytes;
    for (const char c : util::ToCodePage(text, 1251)) {
        // Adds the CR itself, so "a\nb" becomes "a\r\nb"; callers must pass bare "\n", or the CR
        // would be doubled.
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return WriteFileAtomically(path, bytes);
}
