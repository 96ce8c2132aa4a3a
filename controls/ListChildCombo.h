#pragma once
#include "InPlaceCombo.h"
#include "framework/MessageMap.h"

#include <functional>
#include <string>

// The configurator's in-place drop-down list. When it loses the focus after a change of
// selection it commits the selected position as decimal text; Escape closes it without.
class CListChildCombo : public framework::CMapped<CListChildCombo, CInPlaceCombo> {
public:
    using Commit = std::function<bool(const std::wstring& text)>;

    // style: combo styles besides WS_CHILD, e.g. CBS_DROPDOWNLIST | WS_VSCROLL | CBS_HASSTRINGS.
    // The caller fills the list through GetHandle().
    static CListChildCombo* Create(HWND list, const RECT& rect, DWORD style, UINT id, HFONT font, Commit commit);

    static const framework::CMessageMap<CListChildCombo>& GetMessageMap();
    bool PreTranslateMessage(MSG* msg) override;

private:
    explicit CListChildCombo(Commit commit) : m_commit(std::move(commit)) {}

    LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);

    Commit m_commit;
    bool m_cancelled = false;
};
