#pragma once
#include <windows.h>

#include <string>

namespace testing_support {

// The text of a menu item by position.
inline std::wstring MenuItemText(HMENU menu, int position)
{
    wchar_t text[256] = {};
    ::GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
    return text;
}

// The position of the item with this text, or -1.
inline int FindMenuItem(HMENU menu, const std::wstring& text)
{
    const int count = ::GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position)
        if (MenuItemText(menu, position) == text)
            return position;
    return -1;
}

}  // namespace testing_support
