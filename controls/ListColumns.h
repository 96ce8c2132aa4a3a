#pragma once
#include <windows.h>

#include <cstddef>

// A column of a dialog's list view: its title and its width in the dialog's units.
struct ListColumn {
    const wchar_t* title;
    int widthDlu;
};

// Inserts the columns, their widths in pixels of the dialog's font.
void AddListColumns(HWND dialog, HWND list, const ListColumn* columns, size_t count);

template <size_t N>
void AddListColumns(HWND dialog, HWND list, const ListColumn (&columns)[N])
{
    AddListColumns(dialog, list, columns, N);
}
