#pragma once
#include "util/Handle.h"

#include <windows.h>

#include <optional>

// Off-screen painting for one paint: drawing in the target's coordinates lands in a
// bitmap that the destructor copies to the target rectangle. A printer is drawn on directly.
class CMemDC {
public:
    CMemDC(HDC target, const RECT& rect);
    ~CMemDC();
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    HDC GetSafeHdc() const { return m_dc; }
    operator HDC() const { return m_dc; }

private:
    HDC m_target;
    RECT m_rect;
    // Declared in this order so that the bitmap is put out of the DC before both go.
    util::CCreatedDC m_memory;
    util::CGdiObject<HBITMAP> m_bitmap;
    std::optional<util::CSelectedObject> m_selected;
    HDC m_dc;
};
