/*
 * Starts the buffered rectangle at the bottom of the first header item; without a header or items
 * it stays the whole client area.
 */
#include "DoubleBufferListCtrl.h"

#include <commctrl.h>

RECT CDoubleBufferListCtrl::PaintRectangle() const
{
    RECT rect = CDoubleBufferPaint::PaintRectangle();
    const HWND header = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0));
    RECT item{};
    if (header && ::SendMessageW(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item)))
        rect.top = item.bottom;
    return rect;
}
