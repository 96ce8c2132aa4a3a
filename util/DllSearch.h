#pragma once
#include <windows.h>

namespace util {

// Called first at start-up: a DLL loaded by name is then looked for only in the program's
// folder and the system folder, never in the current folder or on PATH, where a batch's
// folder could plant one. Windows 7 without KB2533623 has no SetDefaultDllDirectories;
// there at least the current folder leaves the search.
inline void RestrictDllSearch()
{
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    const auto setDefaultDllDirectories = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (!setDefaultDllDirectories ||
        !setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32))
        ::SetDllDirectoryW(L"");
}

}  // namespace util
