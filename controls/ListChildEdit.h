#pragma once
#include "InPlaceControl.h"
#include "framework/MessageMap.h"

#include <functional>
#include <string>

// The configurator's in-place edit of a parameter value. Enter (modes 1 and 3) or the loss
// of the focus commits a changed text; Escape closes it without committing.
class CListChildEdit : public framework::CMapped<CListChildEdit, CInPlaceControl> {
public:
    enum Mode { kInteger = 1, kText = 3, kMultiLineText = 4 };
    using Commit = std::function<bool(const std::wstring& text)>;

    // style: edit styles besides WS_CHILD, e.g. ES_MULTILINE | ES_WANTRETURN (and WS_BORDER
    // for mode 4). The edit opens shown, focused, with the whole text selected.
    static CListChildEdit* Create(HWND list, const RECT& rect, DWORD style, UINT id, int mode, const std::wstring& text,
                                  HFONT font, Commit commit);

    static const framework::CMessageMap<CListChildEdit>& GetMessageMap();
    bool PreTranslateMessage(MSG* msg) override;

private:
    CListChildEdit(int mode, Commit commit) : m_mode(mode), m_commit(std::move(commit)) {}

    LRESULT OnChar(WPARAM wParam, LPARAM lParam);
    LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);
    void CommitIfModified();

    int m_mode;
    Commit m_commit;
    bool m_cancelled = false;
};
