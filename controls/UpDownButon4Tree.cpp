/*
 * Subclasses a dialog button and gives it a triangle drawn in system colours. The bitmap is drawn
 * once in Attach and owned by the object, because the button only refers to it.
 */
#include "UpDownButon4Tree.h"

namespace {

const int kPictureSize = 16;

// A filled triangle on the button face colour, drawn once per button.
HBITMAP DrawTriangle(HWND button, CUpDownButon4Tree::Direction direction)
{
    util::CCreatedDC dc;
    util::CGdiObject<HBITMAP> picture;
    {
        // The bitmap must match the window's DC: a fresh memory DC is monochrome, and so would be
        // a bitmap made from it.
        const util::CWindowDC screen(button);
        dc.Reset(::CreateCompatibleDC(screen.Get()));
        picture.Reset(::CreateCompatibleBitmap(screen.Get(), kPictureSize, kPictureSize));
    }
    if (!dc || !picture)
        return nullptr;
    const util::CSelectedObject bitmap(dc.Get(), picture.Get());
    const RECT all{0, 0, kPictureSize, kPictureSize};
    ::FillRect(dc.Get(), &all, ::GetSysColorBrush(COLOR_BTNFACE));

    const bool up = direction == CUpDownButon4Tree::Direction::Up;
    // Up gives (2,11), (13,11), (7,4), a base with its tip above; Down swaps 4 and 11.
    const POINT points[] = {{2, up ? 11 : 4}, {13, up ? 11 : 4}, {7, up ? 4 : 11}};
    const util::CSelectedObject brush(dc.Get(), ::GetSysColorBrush(COLOR_BTNTEXT));
    const util::CSelectedObject pen(dc.Get(), ::GetStockObject(NULL_PEN));
    ::Polygon(dc.Get(), points, 3);
    // Ownership passes to the caller; the early return above frees both objects.
    return picture.Release();
}

}  // namespace

bool CUpDownButon4Tree::Attach(HWND dialog, int id, Direction direction)
{
    if (!SubclassDlgItem(id, dialog))
        return false;
    m_picture.Reset(DrawTriangle(m_hWnd, direction));
    if (!m_picture)
        return false;
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | BS_BITMAP);
    SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_picture.Get()));
    return true;
}
