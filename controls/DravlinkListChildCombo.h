#pragma once
#include "CellEditOwner.h"
#include "InPlaceCombo.h"
#include "framework/MessageMap.h"

// The grid editor's in-place drop-down list of operation type names. Tab reports a changed
// choice and asks for the next cell; losing the focus reports a changed choice;
// Escape closes it without reporting anything.
class CDravlinkListChildCombo : public framework::CMapped<CDravlinkListChildCombo, CInPlaceCombo> {
public:
    // style: combo styles besides WS_CHILD. The caller fills the list through GetHandle().
    static CDravlinkListChildCombo* Create(ICellEditOwner& owner, HWND grid, const RECT& rect, DWORD style, UINT id,
                                           HFONT font);

    static const framework::CMessageMap<CDravlinkListChildCombo>& GetMessageMap();
    bool PreTranslateMessage(MSG* msg) override;

private:
    explicit CDravlinkListChildCombo(ICellEditOwner& owner) : m_owner(owner) {}

    LRESULT OnChar(WPARAM wParam, LPARAM lParam);
    LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);

    ICellEditOwner& m_owner;
    bool m_finished = false;  // reported by Tab or cancelled by Escape: the focus loss reports nothing
};
