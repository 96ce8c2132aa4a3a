#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace framework {

// Every message box of the program goes through here, so that tests can answer them.
int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags);

using MessageBoxResponder =
    std::function<int(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags)>;

// Replaces the system message box; an empty responder restores it.
void SetMessageBoxResponder(MessageBoxResponder responder);

}  // namespace framework
