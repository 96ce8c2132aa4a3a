/*
 * Accepts or refuses a path by its text alone, without asking whether it exists; a lone backslash
 * passes, "\a:b" fails at the colon.
 */
#include "TerminalPath.h"

namespace config {
namespace {

constexpr size_t kMaxPath = 259;
const wchar_t kForbidden[] = L"<>:\"/|?*";

}  // namespace

bool IsValidTerminalPath(const std::wstring& path)
{
    if (path.empty() || path.size() > kMaxPath || path[0] != L'\\')
        return false;
    for (wchar_t c : path) {
        if (c < 0x20 || c == 0x7F || std::wstring(kForbidden).find(c) != std::wstring::npos)
            return false;
    }
    return true;
}

}  // namespace config
