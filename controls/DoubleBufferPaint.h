#pragma once
#include "framework/SubclassedControl.h"

// A list or tree view that paints through an off-screen bitmap, so that it does not
// flicker. The paint rectangle is taken at the first paint and kept: the dialogs that
// use these controls are not resizable.
class CDoubleBufferPaint : public framework::CSubclassedControl {
protected:
    bool OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // The part of the client area that the control paints itself.
    virtual RECT PaintRectangle() const;

private:
    void Paint();

    bool m_rectKnown = false;
    RECT m_rect{};
};
