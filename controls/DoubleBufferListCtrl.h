#pragma once
#include "DoubleBufferPaint.h"

// A report-view list that paints without flicker and leaves its header to paint itself.
// Attach with SubclassDlgItem; otherwise used like the standard list view.
class CDoubleBufferListCtrl : public CDoubleBufferPaint {
protected:
    RECT PaintRectangle() const override;
};
