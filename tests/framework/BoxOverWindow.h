#pragma once
#include "framework/MessageBox.h"

#include <windows.h>

#include <string>

namespace testing_support {

// What an operator met while the next real message box of this thread was shown over a
// window: whether the window could be used, and whether a mouse click on one of its
// buttons reached it.
struct BoxOverWindow {
    std::wstring boxText;        // empty: no box came up
    bool windowEnabled = true;   // the window behind, while the box was shown
    bool clickReached = false;   // the button's click reached the window
    int boxesAskedByClick = 0;   // boxes the click went on to ask for (answered "Cancel")
};

// While it lives, the next message box this thread shows is a real one (the responder
// set before is put back once that box is answered). While the box is shown, a real
// mouse click (SendInput) goes to the button, the box having moved out of its way; then
// the box is answered with the answer given.
class CBoxOverWindowWatch {
public:
    CBoxOverWindowWatch(HWND window, int buttonId, int answer);
    ~CBoxOverWindowWatch();
    CBoxOverWindowWatch(const CBoxOverWindowWatch&) = delete;
    CBoxOverWindowWatch& operator=(const CBoxOverWindowWatch&) = delete;

    const BoxOverWindow& Result() const { return m_result; }

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
    static void CALLBACK OnStrayDialogTimer(HWND, UINT, UINT_PTR timer, DWORD);
    static LRESULT CALLBACK OnWindowMessage(int code, WPARAM wParam, LPARAM lParam);
    void LookAtTheBox(HWND box);

    HWND m_window;
    HWND m_button;
    HWND m_box = nullptr;
    int m_answer;
    UINT_PTR m_timer = 0;
    framework::MessageBoxResponder m_previous;
    BoxOverWindow m_result;
    static inline CBoxOverWindowWatch* s_watch = nullptr;
};

}  // namespace testing_support
