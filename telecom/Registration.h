#pragma once
#include <windows.h>
#include <olectl.h>

#include <string>

// The class and ProgID entries of the component. They go to the machine's classes,
// or to the user's when the machine's cannot be written (no administrator rights).
// A machine-wide registration also removes the user's entries of the class.
HRESULT RegisterServer(const std::wstring& modulePath);
// Removes them from both places; entries that are not there are no failure, entries
// that stay in either place are.
HRESULT UnregisterServer();
