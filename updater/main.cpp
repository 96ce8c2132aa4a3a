#include <windows.h>

#include <cstdio>

// Console updater: copies files from the PC onto the terminal.
int wmain(int argc, wchar_t** argv)
{
    std::printf("starting\r\n");
    if (argc < 2 || ::lstrcmpiW(argv[1], L"/?") == 0) {
        std::printf("Usage: /p port /u fullpath_pc fullpath_mobile\n");
        return 0;
    }
    std::printf("Paramaters error!\n");
    for (int i = 0; i < argc; ++i)
        std::printf("%d: %ls\n", i, argv[i]);
    std::printf("\n");
    return 20;
}
