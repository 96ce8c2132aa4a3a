#pragma once
#include "DoubleBufferPaint.h"

// A tree view that paints without flicker. Attach with SubclassDlgItem; otherwise used
// like the standard tree view.
class CDoubleBufferTreeCtrl : public CDoubleBufferPaint {};
