#include "UpDownButon4Tree.h"

namespace {

const int kPictureSize = 16;

// A filled triangle on the button face colour, drawn once per button.
HBITMAP DrawTriangle(HWND button, CUpDownButon4Tree::Direction direction)
{
    const HDC screen = ::GetDC(button);
    const HDC dc = ::CreateCompatibleDC(screen);
    const HBITMAP picture = ::CreateCompatibleBitmap(screen, kPictureSize, kPictureSize);
    ::ReleaseDC(button, screen);
    if (!dc || !picture) {
        if (dc)
            ::DeleteDC(dc);
        if (picture)
            ::DeleteObject(picture);
        return nullptr;
    }
    const HGDIOBJ oldBitmap = ::SelectObject(dc, picture);
    const RECT all{0, 0, kPictureSize, kPictureSize};
    ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_BTNFACE));

    const bool up = direction == CUpDownButon4Tree::Direction::Up;
    const POINT points[] = {{2, up ? 11 : 4}, {13, up ? 11 : 4}, {7, up ? 4 : 11}};
    const HGDIOBJ oldBrush = ::SelectObject(dc, ::GetSysColorBrush(COLOR_BTNTEXT));
    const HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
    ::Polygon(dc, points, 3);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldBitmap);
    ::DeleteDC(dc);
    return picture;
}

}  // namespace

CUpDownButon4Tree::~CUpDownButon4Tree()
{
    if (m_picture)
        ::DeleteObject(m_picture);
}

bool CUpDownButon4Tree::Attach(HWND dialog, int id, Direction direction)
{
    if (!SubclassDlgItem(id, dialog))
        return false;
    m_picture = DrawTriangle(m_hWnd, direction);
    if (!m_picture)
        return false;
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | BS_BITMAP);
    SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_picture));
    return true;
}
