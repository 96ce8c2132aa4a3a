#include "MemDC.h"

CMemDC::CMemDC(HDC target, const RECT& rect)
    : m_target(target), m_rect(rect), m_dc(target), m_memory(::GetDeviceCaps(target, TECHNOLOGY) != DT_RASPRINTER)
{
    if (!m_memory)
        return;
    m_dc = ::CreateCompatibleDC(target);
    m_bitmap = ::CreateCompatibleBitmap(target, rect.right - rect.left, rect.bottom - rect.top);
    if (!m_dc || !m_bitmap) {
        // Without memory for the bitmap, paint straight onto the target.
        if (m_bitmap)
            ::DeleteObject(m_bitmap);
        if (m_dc)
            ::DeleteDC(m_dc);
        m_bitmap = nullptr;
        m_dc = target;
        m_memory = false;
        return;
    }
    m_oldBitmap = ::SelectObject(m_dc, m_bitmap);
    ::SetWindowOrgEx(m_dc, rect.left, rect.top, nullptr);
}

CMemDC::~CMemDC()
{
    if (!m_memory)
        return;
    ::BitBlt(m_target, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, m_dc,
             m_rect.left, m_rect.top, SRCCOPY);
    ::SelectObject(m_dc, m_oldBitmap);
    ::DeleteObject(m_bitmap);
    ::DeleteDC(m_dc);
}
