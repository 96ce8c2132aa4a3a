#pragma once
#include <windows.h>
#include <olectl.h>

#include <string>

// The class and ProgID entries of the component. They go to the machine's classes,
// or to the user's when the machine's cannot be written (no administrator rights).
// A machine-wide registration also removes the user's entries of the class.
// The ProgID is often the terminal vendor's component: while another class holds it,
// for the user or the machine in either registry view, nothing is written and the
// registration fails.
HRESULT RegisterServer(const std::wstring& modulePath);
// Removes the class entries from both places, and the ProgID where it still names our
// class (another class's ProgID stays); entries that are not there are no failure,
// entries of ours that stay in either place are.
HRESULT UnregisterServer();
