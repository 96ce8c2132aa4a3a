// Finds and drives top-level windows of other processes for the window tests.
//   windriver wait TEXT TIMEOUT_MS   prints "X Y WIDTH HEIGHT" of the first visible window
//                                    whose title contains TEXT; exit 1 on time-out
//   windriver close TEXT             asks that window to close (WM_CLOSE)
//   windriver answer TITLE ID TIMEOUT_MS
//                                    presses button ID of the dialog titled exactly TITLE
//                                    (a message box), once it appears
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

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

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 4 && std::wcscmp(argv[1], L"wait") == 0)
        return Wait(argv[2], static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)));
    if (argc == 3 && std::wcscmp(argv[1], L"close") == 0)
        return Close(argv[2]);
    if (argc == 5 && std::wcscmp(argv[1], L"answer") == 0)
        return Answer(argv[2], std::wcstol(argv[3], nullptr, 10), static_cast<DWORD>(std::wcstoul(argv[4], nullptr, 10)));
    std::fprintf(stderr, "usage: windriver wait TEXT TIMEOUT_MS | close TEXT | answer TITLE ID TIMEOUT_MS\n");
    return 2;
}
