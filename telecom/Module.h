#pragma once
#include <windows.h>

#include <string>

// The DLL itself: its handle, its file, and the count of objects and locks that
// keep it loaded.
namespace module {

void SetInstance(HINSTANCE instance);
std::wstring FilePath();
// The file version from the version resource, as "1.2.3.4".
std::wstring FileVersion();

void Lock();
void Unlock();
bool CanUnload();

}  // namespace module
