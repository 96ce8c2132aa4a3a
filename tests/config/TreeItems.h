/*
 * Reads labels out of a tree view and finds items by them, through messages sent to the control.
 * Find returns a handle or null, and both it and RootLabels get their texts from Label.
 */
#pragma once
// Reading a tree view's items by their labels.
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

namespace testsupport {

inline std::wstring Label(HWND tree, HTREEITEM item)
{
    // Labels longer than 255 characters are cut, so Find would not match them in full.
    wchar_t text[256] = {};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = 256;
    TreeView_GetItem(tree, &tv);
    return text;
}

// The first item with the label below parent, depth first.
inline HTREEITEM Find(HWND tree, const std::wstring& label, HTREEITEM parent = TVI_ROOT)
{
    for (HTREEITEM item = TreeView_GetChild(tree, parent); item; item = TreeView_GetNextSibling(tree, item)) {
        if (Label(tree, item) == label)
            return item;
        if (HTREEITEM found = Find(tree, label, item))
            return found;
    }
    return nullptr;
}

inline std::vector<std::wstring> RootLabels(HWND tree)
{
    std::vector<std::wstring> labels;
    for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextSibling(tree, item))
        labels.push_back(Label(tree, item));
    return labels;
}

}  // namespace testsupport
