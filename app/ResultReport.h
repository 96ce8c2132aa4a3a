#pragma once
#include <string>
#include <vector>

struct ResultCodeEntry {
    int code;
    const wchar_t* text;
};

// Every code with a text of its own (ResultCodes.inc), in ascending order.
std::vector<ResultCodeEntry> ResultCodeTable();

// The text of every other code.
extern const wchar_t kUnknownResultCodeText[];

// The report text of a result code (kUnknownResultCodeText for codes without one).
const wchar_t* ResultCodeText(int code);

// "%i;%s;%s\n" with the code, its text and the diagnostic text.
std::wstring ReportLine(int code, const std::wstring& diagnosticText);

// The text in Windows-1251 with CR LF line breaks, written whole however long it is. It
// goes to a temporary file beside the target first, so a file that cannot be written in
// full (a full disk) leaves the earlier file untouched; false then.
bool WriteWindows1251TextFile(const std::wstring& path, const std::wstring& text);
