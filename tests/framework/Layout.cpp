/*
 * Measures a live dialog and reports layout faults as text. LayoutProblems first collects the
 * visible child controls with their rectangles, kinds and captions, then checks each one against
 * the client area, its text against the room it has, and each pair for overlap. The kind found by
 * KindOf steers the later steps: it sets the room for text and whether one control may lie on
 * another. An empty result means that no fault was found.
 */
#include "Layout.h"

#include <cwchar>

namespace testing_support {
namespace {

enum class Kind { Group, PushButton, Check, Text, Other };

struct Control {
    HWND window;
    RECT rect;  // in the dialog's client coordinates
    Kind kind;
    std::wstring text;
};

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

Kind KindOf(HWND window)
{
    const std::wstring className = ClassOf(window);
    const LONG style = ::GetWindowLongW(window, GWL_STYLE);
    if (_wcsicmp(className.c_str(), L"Button") == 0) {
        // A picture button does not draw its text.
        if (style & (BS_BITMAP | BS_ICON))
            return Kind::Other;
        // The button types are numbers within the mask, not separate bits, so they are compared
        // whole.
        switch (style & BS_TYPEMASK) {
        case BS_GROUPBOX: return Kind::Group;
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON: return Kind::PushButton;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return Kind::Check;
        default: return Kind::Other;
        }
    }
    // Static text that is neither a picture nor cut with an ellipsis on purpose.
    if (_wcsicmp(className.c_str(), L"Static") == 0 && (style & SS_TYPEMASK) <= SS_RIGHT &&
        (style & SS_ELLIPSISMASK) == 0)
        return Kind::Text;
    return Kind::Other;
}

std::wstring Name(const Control& control)
{
    return L"control " + std::to_wstring(::GetDlgCtrlID(control.window)) + L" \"" + control.text + L"\"";
}

// The size the control's text takes in the control's font; wrapped at `width` when given.
SIZE TextSize(const Control& control, int width)
{
    HDC dc = ::GetDC(control.window);
    // A fresh DC carries the system font, so without this the measured size would not be that of
    // the control.
    const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control.window, WM_GETFONT, 0, 0)));
    RECT rect = {0, 0, width > 0 ? width : 10000, 0};
    // When wrapping, DrawText widens the rectangle for a word longer than the line, so such a word
    // shows up as too wide in CheckText.
    const UINT format = DT_CALCRECT | (width > 0 ? DT_WORDBREAK : DT_SINGLELINE);
    ::DrawTextW(dc, control.text.c_str(), -1, &rect, format);
    ::SelectObject(dc, old);
    ::ReleaseDC(control.window, dc);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// Room the control leaves for its text beside its frame or box.
int TextRoom(const Control& control)
{
    const int width = control.rect.right - control.rect.left;
    // With a 2-pixel edge, a push button 75 wide leaves 71.
    switch (control.kind) {
    case Kind::PushButton: return width - 2 * ::GetSystemMetrics(SM_CXEDGE);
    case Kind::Check: return width - ::GetSystemMetrics(SM_CXMENUCHECK) - 3;
    case Kind::Group: return width - 2 * ::GetSystemMetrics(SM_CXEDGE) - 8;
    default: return width;
    }
}

void CheckText(const Control& control, std::vector<std::wstring>& problems)
{
    if (control.text.empty() || control.kind == Kind::Other)
        return;
    const int room = TextRoom(control);
    const int height = control.rect.bottom - control.rect.top;
    const bool wraps = control.kind == Kind::Text && (::GetWindowLongW(control.window, GWL_STYLE) & SS_TYPEMASK) !=
                                                         SS_LEFTNOWORDWRAP;
    const SIZE size = TextSize(control, wraps ? room : 0);
    // A group box is judged by width alone, because its title sits on the frame and its height
    // belongs to the controls within.
    if (size.cx > room || (control.kind != Kind::Group && size.cy > height))
        problems.push_back(Name(control) + L": text " + std::to_wstring(size.cx) + L"x" + std::to_wstring(size.cy) +
                           L" does not fit " + std::to_wstring(room) + L"x" + std::to_wstring(height));
}

bool Inside(const RECT& inner, const RECT& outer)
{
    // Shared edges count as inside.
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

}  // namespace

std::vector<std::wstring> LayoutProblems(HWND dialog)
{
    std::vector<Control> controls;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        // The style bit is tested instead of IsWindowVisible, which would also be false for the
        // children of a hidden dialog.
        if (!(::GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE))
            continue;
        Control control{child, {}, KindOf(child), {}};
        ::GetWindowRect(child, &control.rect);
        ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&control.rect), 2);
        wchar_t text[512] = {};
        ::GetWindowTextW(child, text, 512);
        control.text = text;
        controls.push_back(control);
    }

    std::vector<std::wstring> problems;
    RECT client;
    ::GetClientRect(dialog, &client);
    for (size_t i = 0; i < controls.size(); ++i) {
        const Control& a = controls[i];
        if (!Inside(a.rect, client))
            problems.push_back(Name(a) + L": outside the window");
        CheckText(a, problems);
        // Starting at i + 1 compares each pair once and no control with itself.
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const Control& b = controls[j];
            RECT common;
            // Right and bottom edges are exclusive: controls that meet at x = 50 do not intersect.
            if (!::IntersectRect(&common, &a.rect, &b.rect))
                continue;
            // A group box holds controls whole; anything else must not touch.
            const bool held = (a.kind == Kind::Group && Inside(b.rect, a.rect)) ||
                              (b.kind == Kind::Group && Inside(a.rect, b.rect));
            // A control crossing a group box's edge is not held by it and so counts as an overlap.
            if (!held)
                problems.push_back(Name(a) + L" overlaps " + Name(b));
        }
    }
    return problems;
}

}  // namespace testing_support
