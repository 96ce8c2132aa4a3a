#pragma once
#include "InPlaceControl.h"
#include "framework/MessageMap.h"

#include <functional>

// The configurator's "..." button over the value of a path parameter. It reports no value
// itself; it disappears when it loses the focus.
class CListChildButton : public framework::CMapped<CListChildButton, CInPlaceControl> {
public:
    using Click = std::function<void()>;

    // style: button styles besides WS_CHILD, e.g. BS_PUSHBUTTON | WS_BORDER. The click, when
    // given, is the caller's way of picking a path.
    static CListChildButton* Create(HWND list, const RECT& rect, DWORD style, UINT id, HFONT font, Click click = {});

    static const framework::CMessageMap<CListChildButton>& GetMessageMap();

private:
    explicit CListChildButton(Click click) : m_click(std::move(click)) {}

    LRESULT OnReflectedCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);

    Click m_click;
};
