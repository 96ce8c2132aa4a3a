#pragma once
#include "framework/SubclassedControl.h"
#include "util/Handle.h"

// The configurator's "up" and "down" buttons: a push button of the dialog showing a
// triangle that points the way the selected tree item moves. The dialog handles the
// clicks as usual.
class CUpDownButon4Tree : public framework::CSubclassedControl {
public:
    enum class Direction { Up, Down };


    // Takes over the dialog's button and gives it its picture.
    bool Attach(HWND dialog, int id, Direction direction);

private:
    util::CGdiObject<HBITMAP> m_picture;
};
