/*
 * Writes UTF-16 text to standard output, choosing between console and redirected output on each
 * call.
 */
#include "updater/Output.h"

#include <windows.h>

namespace updater {

void CStdOutput::Write(const std::wstring& text)
{
    if (text.empty())
        return;
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    DWORD mode = 0;
    // GetConsoleMode fails for a file or pipe, and that failure selects the byte path below.
    if (::GetConsoleMode(out, &mode)) {
        ::WriteConsoleW(out, text.c_str(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const int length = static_cast<int>(text.size());
    // This call only measures: in a double-byte code page the text can need more bytes than it has
    // characters.
    const int size = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), length, bytes.data(), size, nullptr, nullptr);
    ::WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace updater
