/*
 * Redirects one paint into a compatible bitmap and blits it to the target on destruction. For a
 * raster printer, or when either object cannot be created, m_dc stays the target and the
 * destructor copies nothing.
 */
#include "MemDC.h"

CMemDC::CMemDC(HDC target, const RECT& rect) : m_target(target), m_rect(rect), m_dc(target)
{
    if (::GetDeviceCaps(target, TECHNOLOGY) == DT_RASPRINTER)
        return;
    util::CCreatedDC memory(::CreateCompatibleDC(target));
    util::CGdiObject<HBITMAP> bitmap(::CreateCompatibleBitmap(target, rect.right - rect.left, rect.bottom - rect.top));
    // Without memory for the bitmap, paint straight onto the target.
    if (!memory || !bitmap)
        return;
    m_memory = std::move(memory);
    m_bitmap = std::move(bitmap);
    m_selected.emplace(m_memory.Get(), m_bitmap.Get());
    // The window origin set next maps rect.left, rect.top to the bitmap's pixel 0, 0.
    m_dc = m_memory.Get();
    ::SetWindowOrgEx(m_dc, rect.left, rect.top, nullptr);
}

CMemDC::~CMemDC()
{
    if (!m_memory)
        return;
    ::BitBlt(m_target, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, m_dc,
             m_rect.left, m_rect.top, SRCCOPY);
}
