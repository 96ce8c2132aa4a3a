/*
 * Catches a real message box from inside its own modal loop and tests whether a mouse click still
 * gets through to the window behind it. A thread timer set by the constructor polls until the box
 * is visible, then LookAtTheBox records the state, clicks the button, pumps messages and posts the
 * answer that closes the box. The Win32 callbacks get no pointer to the watch and find it through
 * s_watch, so one watch can be active at a time. It must be created on the thread that shows the
 * box.
 */
#include "BoxOverWindow.h"

#include <vector>

namespace testing_support {
namespace {

// The static that holds a message box's text.
const int kBoxTextId = 0xFFFF;

std::wstring TextOfBox(HWND box)
{
    wchar_t text[1024] = {};
    ::GetDlgItemTextW(box, kBoxTextId, text, 1024);
    return text;
}

struct BoxSearch {
    HWND except;
    HWND found;
};

// The static with the text tells a message box from other dialogs, which share the class #32770.
// FALSE ends the enumeration at the first match.
BOOL CALLBACK FindBox(HWND window, LPARAM search)
{
    auto& s = *reinterpret_cast<BoxSearch*>(search);
    wchar_t className[16] = {};
    ::GetClassNameW(window, className, 16);
    if (window != s.except && ::IsWindowVisible(window) && std::wstring(className) == L"#32770" &&
        ::GetDlgItem(window, kBoxTextId)) {
        s.found = window;
        return FALSE;
    }
    return TRUE;
}

struct DialogSearch {
    HWND except[2];
    std::vector<HWND> found;
};

BOOL CALLBACK FindOtherDialogs(HWND window, LPARAM search)
{
    auto& s = *reinterpret_cast<DialogSearch*>(search);
    wchar_t className[16] = {};
    ::GetClassNameW(window, className, 16);
    if (window != s.except[0] && window != s.except[1] && ::IsWindowVisible(window) &&
        std::wstring(className) == L"#32770")
        s.found.push_back(window);
    return TRUE;
}

POINT Centre(HWND window)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// Moves the box into the screen corner farthest from the point.
void MoveAwayFrom(HWND box, POINT point)
{
    RECT rect{};
    ::GetWindowRect(box, &rect);
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    // On a screen 1920 wide, a button at x 300 sends a box 400 wide to x 1520; a button at x 1200
    // sends it to 0.
    const int x = point.x < screenWidth / 2 ? screenWidth - (rect.right - rect.left) : 0;
    const int y = point.y < screenHeight / 2 ? screenHeight - (rect.bottom - rect.top) : 0;
    ::SetWindowPos(box, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ClickAt(POINT point)
{
    INPUT input[3] = {};
    for (INPUT& one : input)
        one.type = INPUT_MOUSE;
    // Absolute mouse positions run from 0 to 65535 across the screen: at a width of 1920, x 960
    // becomes 32784 and the last pixel, 1919, becomes 65535.
    input[0].mi.dx = point.x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1);
    input[0].mi.dy = point.y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1);
    input[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(3, input, sizeof(INPUT));
}

void PumpFor(DWORD ms)
{
    const ULONGLONG end = ::GetTickCount64() + ms;
    while (::GetTickCount64() < end) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(10);
    }
}

}  // namespace

CBoxOverWindowWatch::CBoxOverWindowWatch(HWND window, int buttonId, int answer)
    : m_window(window), m_button(::GetDlgItem(window, buttonId)), m_answer(answer)
{
    s_watch = this;
    m_previous = framework::SetMessageBoxResponder(nullptr);
    m_timer = ::SetTimer(nullptr, 0, 50, &CBoxOverWindowWatch::OnTimer);
}

CBoxOverWindowWatch::~CBoxOverWindowWatch()
{
    // A timer still set means that no box came up, so the responder has yet to be put back;
    // otherwise LookAtTheBox has done it.
    if (m_timer) {
        ::KillTimer(nullptr, m_timer);
        framework::SetMessageBoxResponder(m_previous);
    }
    s_watch = nullptr;
}

// A dialog that a click which should not have reached its window opened is cancelled, so
// that the test fails instead of waiting for it.
void CALLBACK CBoxOverWindowWatch::OnStrayDialogTimer(HWND, UINT, UINT_PTR timer, DWORD)
{
    CBoxOverWindowWatch* watch = s_watch;
    if (!watch)
        return;
    DialogSearch search{{watch->m_window, watch->m_box}, {}};
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindOtherDialogs, reinterpret_cast<LPARAM>(&search));
    for (const HWND dialog : search.found)
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    if (!search.found.empty())
        ::KillTimer(nullptr, timer);
}

void CALLBACK CBoxOverWindowWatch::OnTimer(HWND, UINT, UINT_PTR, DWORD)
{
    CBoxOverWindowWatch* watch = s_watch;
    if (!watch || !watch->m_timer)
        return;
    BoxSearch search{watch->m_window, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindBox, reinterpret_cast<LPARAM>(&search));
    if (!search.found)
        return;
    ::KillTimer(nullptr, watch->m_timer);
    // Cleared before the box is looked at, because PumpFor dispatches messages and a tick already
    // queued would otherwise start a second look.
    watch->m_timer = 0;
    watch->LookAtTheBox(search.found);
}

// Sent and posted messages alike: the button tells its window of a click by a sent one.
LRESULT CALLBACK CBoxOverWindowWatch::OnWindowMessage(int code, WPARAM wParam, LPARAM lParam)
{
    const auto& message = *reinterpret_cast<const CWPSTRUCT*>(lParam);
    CBoxOverWindowWatch* watch = s_watch;
    if (code == HC_ACTION && watch && message.message == WM_COMMAND &&
        reinterpret_cast<HWND>(message.lParam) == watch->m_button)
        watch->m_result.clickReached = true;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

void CBoxOverWindowWatch::LookAtTheBox(HWND box)
{
    m_result.boxText = TextOfBox(box);
    m_result.windowEnabled = ::IsWindowEnabled(m_window) != FALSE;
    framework::SetMessageBoxResponder([this](HWND, const std::wstring&, const std::wstring&, UINT) {
        ++m_result.boxesAskedByClick;
        return IDCANCEL;
    });
    const HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROC, &CBoxOverWindowWatch::OnWindowMessage, nullptr,
                                           ::GetCurrentThreadId());
    // Set before the stray dialog timer starts, which would otherwise cancel this box too.
    m_box = box;
    const POINT target = Centre(m_button);
    MoveAwayFrom(box, target);
    PumpFor(100);
    // The first tick, after 300 ms, falls within the 400 ms pumped after the click.
    const UINT_PTR strayDialogs = ::SetTimer(nullptr, 0, 300, &CBoxOverWindowWatch::OnStrayDialogTimer);
    ClickAt(target);
    PumpFor(400);
    ::KillTimer(nullptr, strayDialogs);
    ::UnhookWindowsHookEx(hook);
    framework::SetMessageBoxResponder(m_previous);
    ::PostMessageW(box, WM_COMMAND, m_answer, 0);
}

}  // namespace testing_support
