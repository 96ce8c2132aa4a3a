#pragma once
#include "exchange/ResultCodeText.h"

#include <string>

// "%i;%s;%s\n" with the code, its text and the diagnostic text.
std::wstring ReportLine(int code, const std::wstring& diagnosticText);

// The text in Windows-1251 with CR LF line breaks, written whole however long it is. It
// goes to a temporary file beside the target first, so a file that cannot be written in
// full (a full disk) leaves the earlier file untouched; false then.
bool WriteWindows1251TextFile(const std::wstring& path, const std::wstring& text);
