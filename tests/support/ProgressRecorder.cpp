#include "ProgressRecorder.h"

#include "resources/resource.h"

namespace testing_support {
namespace {

const wchar_t kClassName[] = L"DravlinkTestProgressRecorder";

void RegisterClassOnce(WNDPROC procedure)
{
    static const ATOM atom = [procedure] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClassName;
        return ::RegisterClassW(&windowClass);
    }();
    (void)atom;
}

}  // namespace

ProgressRecorder::ProgressRecorder()
{
    RegisterClassOnce(WindowProc);
    m_window = ::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

ProgressRecorder::~ProgressRecorder()
{
    ::SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    ::DestroyWindow(m_window);
}

LRESULT CALLBACK ProgressRecorder::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* recorder = reinterpret_cast<ProgressRecorder*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (recorder && recorder->Record(message, wParam, lParam))
        return 1;
    return ::DefWindowProcW(window, message, wParam, lParam);
}

bool ProgressRecorder::Record(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message < WM_PROGRESS_CURRENT_RANGE || message > WM_PROGRESS_STAGE_TEXT)
        return false;
    const std::wstring extra = wParam != 0 ? L" wParam " + std::to_wstring(wParam) : std::wstring();
    switch (message) {
    case WM_PROGRESS_CURRENT_RANGE:
        m_messages.push_back(L"current " + std::to_wstring(lParam) + extra);
        break;
    case WM_PROGRESS_CURRENT_STEP:
        m_messages.push_back(L"current step" + extra);
        break;
    case WM_PROGRESS_OVERALL_RANGE:
        m_messages.push_back(L"overall " + std::to_wstring(lParam) + extra);
        break;
    case WM_PROGRESS_OVERALL_STEP:
        m_messages.push_back(L"overall step" + extra);
        break;
    case WM_PROGRESS_STAGE_TEXT:
        m_messages.push_back(L"stage " + std::wstring(reinterpret_cast<const wchar_t*>(lParam)) + extra);
        break;
    }
    return true;
}

}  // namespace testing_support
