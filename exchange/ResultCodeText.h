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

// A text as one field of a report or log line: its line breaks become spaces.
std::wstring OnOneLine(const std::wstring& text);
