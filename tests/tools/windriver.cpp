// Finds and drives top-level windows of other processes for the window tests.
//   windriver wait TEXT TIMEOUT_MS   prints "X Y WIDTH HEIGHT" of the first visible window
//                                    whose title contains TEXT; exit 1 on time-out
//   windriver close TEXT             asks that window to close (WM_CLOSE)
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct Search {
    const wchar_t* text;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM lParam)
{
    auto* search = reinterpret_cast<Search*>(lParam);
    if (!::IsWindowVisible(hwnd))
        return TRUE;
    wchar_t title[512] = {};
    ::GetWindowTextW(hwnd, title, 512);
    if (std::wcsstr(title, search->text)) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND FindWindowWithText(const wchar_t* text)
{
    Search search{text, nullptr};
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

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 4 && std::wcscmp(argv[1], L"wait") == 0)
        return Wait(argv[2], static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)));
    if (argc == 3 && std::wcscmp(argv[1], L"close") == 0)
        return Close(argv[2]);
    std::fprintf(stderr, "usage: windriver wait TEXT TIMEOUT_MS | windriver close TEXT\n");
    return 2;
}
