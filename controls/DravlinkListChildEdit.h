#pragma once
#include "CellEditOwner.h"
#include "InPlaceControl.h"
#include "framework/MessageMap.h"

#include <string>

// The grid editor's in-place edit of one cell. Enter or Tab report the text (Tab also asks
// for the next cell); neither ever enters the cell. Losing the focus reports a changed text;
// Escape closes it without reporting anything.
class CDravlinkListChildEdit : public framework::CMapped<CDravlinkListChildEdit, CInPlaceControl> {
public:
    // style: edit styles besides WS_CHILD (multi-line, want-return, auto horizontal scroll,
    // ES_RIGHT where the column wants it). Opens shown, focused, the whole text selected.
    static CDravlinkListChildEdit* Create(ICellEditOwner& owner, HWND grid, const RECT& rect, DWORD style, UINT id,
                                          const std::wstring& text, HFONT font);

    static const framework::CMessageMap<CDravlinkListChildEdit>& GetMessageMap();
    bool PreTranslateMessage(MSG* msg) override;

private:
    explicit CDravlinkListChildEdit(ICellEditOwner& owner) : m_owner(owner) {}

    LRESULT OnChar(WPARAM wParam, LPARAM lParam);
    LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);

    ICellEditOwner& m_owner;
    bool m_cancelled = false;
};
