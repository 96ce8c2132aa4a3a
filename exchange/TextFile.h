#pragma once
#include <string>

// A received line as the downloads store it: Windows-1251, its control characters (line
// breaks among them) made spaces so that it stays one line of the file, followed by CR LF.
// The line is kept whole however long it is.
std::string Windows1251Line(const std::wstring& line);
