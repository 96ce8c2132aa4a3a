/*
 * Replaces the control's own painting: WM_PAINT makes the standard procedure draw into a memory DC
 * over the rectangle that PaintRectangle gives.
 */
#include "DoubleBufferPaint.h"

#include "MemDC.h"

bool CDoubleBufferPaint::OnWindowMessage(UINT message, WPARAM, LPARAM, LRESULT& result)
{
    switch (message) {
    case WM_ERASEBKGND:
        // Claiming the erase as done keeps the background off the screen, where it would flash
        // before the content.
        result = TRUE;
        return true;
    case WM_PAINT:
        Paint();
        result = 0;
        return true;
    default:
        return false;
    }
}

RECT CDoubleBufferPaint::PaintRectangle() const
{
    RECT rect{};
    ::GetClientRect(m_hWnd, &rect);
    return rect;
}

void CDoubleBufferPaint::Paint()
{
    PAINTSTRUCT paint;
    const HDC dc = ::BeginPaint(m_hWnd, &paint);
    if (!m_rectKnown) {
        m_rect = PaintRectangle();
        m_rectKnown = true;
    }
    {
        // The inner scope destroys the memory DC before EndPaint, while the window's dc is still
        // valid.
        CMemDC memory(dc, m_rect);
        // The bitmap starts black: the control fills its background into it first.
        DefaultProc(WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory.GetSafeHdc()), 0);
        DefaultProc(WM_PAINT, reinterpret_cast<WPARAM>(memory.GetSafeHdc()), 0);
    }
    ::EndPaint(m_hWnd, &paint);
}
