#include "ListColumns.h"

#include <commctrl.h>

void AddListColumns(HWND dialog, HWND list, const ListColumn* columns, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        RECT width = {0, 0, columns[i].widthDlu, 0};
        ::MapDialogRect(dialog, &width);
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<wchar_t*>(columns[i].title);
        column.cx = width.right;
        ::SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
}
