#pragma once
#include <string>

// A received line as the downloads store it: Windows-1251, every line break a CR LF as a
// text-mode file has it, followed by CR LF. The line is kept whole however long it is.
std::string Windows1251Line(const std::wstring& line);
