#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace framework {

// Every message box of the program goes through here, so that tests can answer them.
// A box without an owner is task-modal: the windows of the calling thread wait for it.
int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags);

using MessageBoxResponder =
    std::function<int(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags)>;

// Replaces the system message box; an empty responder restores it. Returns the one before.
MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder);

}  // namespace framework
