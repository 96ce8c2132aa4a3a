#pragma once
#include <string>

// The report text of a result code ("Неизвестный код ошибки" for codes without one).
const wchar_t* ResultCodeText(int code);

// "%i;%s;%s\n" with the code, its text and the diagnostic text.
std::wstring ReportLine(int code, const std::wstring& diagnosticText);

// Creates or truncates a file in text mode and writes the text in Windows-1251,
// whole however long it is. False when the file cannot be created.
bool WriteWindows1251TextFile(const std::wstring& path, const std::wstring& text, bool alsoForReading);
