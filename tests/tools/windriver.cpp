// Finds and drives top-level windows of other processes for the window tests.
//   windriver wait TEXT TIMEOUT_MS   prints "X Y WIDTH HEIGHT" of the first visible window
//                                    whose title contains TEXT; exit 1 on time-out
//   windriver close TEXT             asks that window to close (WM_CLOSE)
//   windriver answer TITLE ID TIMEOUT_MS
//                                    presses button ID of the dialog titled exactly TITLE
//                                    (a message box), once it appears
//   windriver text TEXT ID PART TIMEOUT_MS
//                                    prints in UTF-8 the text of the control ID anywhere
//                                    inside the first visible window whose title contains
//                                    TEXT once it contains PART; on time-out the text it
//                                    had last, and exit 1
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>

namespace {

struct Search {
    const wchar_t* text;
    bool exact;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM lParam)
{
    auto* search = reinterpret_cast<Search*>(lParam);
    if (!::IsWindowVisible(hwnd))
        return TRUE;
    wchar_t title[512] = {};
    ::GetWindowTextW(hwnd, title, 512);
    wchar_t className[64] = {};
    ::GetClassNameW(hwnd, className, 64);
    const bool matches = search->exact ? std::wcscmp(title, search->text) == 0 && std::wcscmp(className, L"#32770") == 0
                                       : std::wcsstr(title, search->text) != nullptr;
    if (matches) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND FindWindowWithText(const wchar_t* text, bool exact = false)
{
    Search search{text, exact, nullptr};
    ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int Wait(const wchar_t* text, DWORD timeoutMs)
{
    const DWORD start = ::GetTickCount();
    for (;;) {
        if (HWND hwnd = FindWindowWithText(text)) {
            ::Sleep(500);  // let it paint
            RECT rect;
            ::GetWindowRect(hwnd, &rect);
            std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
            return 0;
        }
        if (::GetTickCount() - start > timeoutMs)
            return 1;
        ::Sleep(100);
    }
}

int Close(const wchar_t* text)
{
    HWND hwnd = FindWindowWithText(text);
    return hwnd && ::PostMessageW(hwnd, WM_CLOSE, 0, 0) ? 0 : 1;
}

int Answer(const wchar_t* title, int button, DWORD timeoutMs)
{
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start <= timeoutMs) {
        if (HWND box = FindWindowWithText(title, true))
            return ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0) ? 0 : 1;
        ::Sleep(100);
    }
    return 1;
}

BOOL CALLBACK MatchControl(HWND hwnd, LPARAM lParam)
{
    auto* found = reinterpret_cast<std::pair<int, HWND>*>(lParam);
    if (::GetDlgCtrlID(hwnd) == found->first) {
        found->second = hwnd;
        return FALSE;
    }
    return TRUE;
}

int Text(const wchar_t* text, int id, const wchar_t* part, DWORD timeoutMs)
{
    const DWORD start = ::GetTickCount();
    wchar_t content[4096] = {};
    bool found = false;
    while (!found && ::GetTickCount() - start <= timeoutMs) {
        std::pair<int, HWND> control{id, nullptr};
        if (HWND window = FindWindowWithText(text))
            ::EnumChildWindows(window, MatchControl, reinterpret_cast<LPARAM>(&control));
        if (control.second)
            ::GetWindowTextW(control.second, content, 4096);
        found = std::wcsstr(content, part) != nullptr;
        if (!found)
            ::Sleep(100);
    }
    char utf8[4 * 4096] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, content, -1, utf8, sizeof(utf8), nullptr, nullptr);
    std::printf("%s\n", utf8);
    return found ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 4 && std::wcscmp(argv[1], L"wait") == 0)
        return Wait(argv[2], static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)));
    if (argc == 3 && std::wcscmp(argv[1], L"close") == 0)
        return Close(argv[2]);
    if (argc == 5 && std::wcscmp(argv[1], L"answer") == 0)
        return Answer(argv[2], std::wcstol(argv[3], nullptr, 10), static_cast<DWORD>(std::wcstoul(argv[4], nullptr, 10)));
    if (argc == 6 && std::wcscmp(argv[1], L"text") == 0)
        return Text(argv[2], std::wcstol(argv[3], nullptr, 10), argv[4],
                    static_cast<DWORD>(std::wcstoul(argv[5], nullptr, 10)));
    std::fprintf(stderr,
                 "usage: windriver wait TEXT TIMEOUT_MS | close TEXT | answer TITLE ID TIMEOUT_MS | text TEXT ID PART "
                 "TIMEOUT_MS\n");
    return 2;
}
