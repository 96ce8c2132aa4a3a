#pragma once
// What the exchanges read out of the terminal's replies. Nothing here trusts the terminal:
// a number is a number only when it is written as one, and text bound for a file loses
// whatever could change the file's structure. Free of Windows headers, so it is fuzzed.
#include <string>

// A number the terminal sends: decimal digits and nothing else (no sign, no space). False
// for anything else; a number beyond the range of int gives INT_MAX and sets tooLarge.
bool ReadDecimalNumber(const std::wstring& text, int& value, bool& tooLarge);

// The synchronisation reply that is neither empty nor "SYNC": tokens separated by runs of
// ';', CR and LF (leading ones skipped); the second is the terminal's code, the third
// (empty when missing) its text. Malformed without a second token or when that token is
// not a decimal number; a code too large to add to the refusal base stays at the largest
// that can.
struct Refusal {
    bool malformed = true;
    int code = 0;
    std::wstring text;
};
Refusal ReadRefusal(const std::wstring& reply, int refusalBase);

// The readiness reply "status;text[;...]": ready only with the status 1; the text lies
// between the first and the second ';' (empty without a ';').
bool ReadReadiness(const std::wstring& reply, std::wstring& text);

// The announced number of journal lines; false when the reply is not a decimal number
// within the range of int.
bool ReadLineCount(const std::wstring& reply, int& count);

// Terminal text as it may go into a file: every control character becomes a space, so a
// line stays one line and a field one field.
std::wstring FileSafeText(std::wstring text);
