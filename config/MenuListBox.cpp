/*
 * Copies menu lines between a list box and MenuLine values. Writing clears the box and appends
 * line by line; reading asks for each index in turn.
 */
#include "MenuListBox.h"

namespace config {

int MenuLineCount(HWND list)
{
    const LRESULT count = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
    return count == LB_ERR ? 0 : static_cast<int>(count);
}

MenuLine GetMenuLine(HWND list, int index)
{
    MenuLine line;
    const LRESULT length = ::SendMessageW(list, LB_GETTEXTLEN, index, 0);
    // An index that does not exist yields the default line, empty text with pointId 0, which
    // IsSeparator also accepts.
    if (length == LB_ERR)
        return line;
    // The reported length leaves out the terminator that LB_GETTEXT writes, hence the extra
    // character.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = ::SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(copied == LB_ERR ? 0 : static_cast<size_t>(copied));
    line.text = text;
    line.pointId = static_cast<int>(::SendMessageW(list, LB_GETITEMDATA, index, 0));
    return line;
}

std::vector<MenuLine> GetMenuLines(HWND list)
{
    std::vector<MenuLine> lines;
    for (int i = 0; i < MenuLineCount(list); ++i)
        lines.push_back(GetMenuLine(list, i));
    return lines;
}

int InsertMenuLine(HWND list, const MenuLine& line, int index)
{
    const LRESULT at = ::SendMessageW(list, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(line.text.c_str()));
    // A negative result means nothing was inserted, so no id is stored and the error is returned.
    if (at >= 0)
        ::SendMessageW(list, LB_SETITEMDATA, at, line.pointId);
    return static_cast<int>(at);
}

void SetMenuLines(HWND list, const std::vector<MenuLine>& lines)
{
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const MenuLine& line : lines)
        InsertMenuLine(list, line);
}

}  // namespace config
