#pragma once
#include "InPlaceControl.h"
#include "framework/MessageMap.h"

// An in-place drop-down list that notes when the operator changes its selection (the
// CBN_SELCHANGE that the list reflects back to it).
class CInPlaceCombo : public framework::CMapped<CInPlaceCombo, CInPlaceControl> {
public:
    static const framework::CMessageMap<CInPlaceCombo>& GetMessageMap();

protected:
    bool IsChanged() const { return m_changed; }

private:
    LRESULT OnReflectedCommand(WPARAM wParam, LPARAM lParam);

    bool m_changed = false;
};
