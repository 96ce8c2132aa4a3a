#pragma once
#include "Window.h"

namespace framework {

// A child control's WM_COMMAND notification, sent back to the control itself by its parent
// so that the control can handle its own notifications (CBN_SELCHANGE, BN_CLICKED).
constexpr UINT WM_REFLECTED_COMMAND = 0x2000 + WM_COMMAND;

// A window whose messages reach a C++ object. The object is found from its handle
// through a window property, so the modal loop can walk the parent chain.
class CWnd : public CWindow {
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    virtual ~CWnd();

    static CWnd* FromHandle(HWND hwnd);

    // Called by the modal loop before the dialog manager sees the message; true consumes it.
    virtual bool PreTranslateMessage(MSG* msg);

protected:
    // Hands a child's WM_COMMAND notification to the child's object as WM_REFLECTED_COMMAND;
    // true when the child handled it.
    static bool ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // The child's reflection, then this window's handlers. An exception must not cross
    // the system's window procedure: it is logged and the message counts as unhandled.
    bool DispatchToHandlers(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // Returns true when the message was handled; result is then the message's answer.
    virtual bool OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    void BindHandle(HWND hwnd);
    void UnbindHandle();
};

}  // namespace framework
