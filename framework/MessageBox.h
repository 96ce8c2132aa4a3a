#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace framework {

// Every message box of the program goes through here, so that tests can answer them.
// A box without an owner is task-modal: the windows of the calling thread wait for it.
int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags);

// A box that a person asked for (the command line's help): shown in an unattended run too.
int ShowRequestedMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags);

using MessageBoxResponder =
    std::function<int(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags)>;

// Replaces the system message box; an empty responder restores it. Returns the one before.
MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder);

using MessageBoxSink = std::function<void(const std::wstring& text, const std::wstring& caption)>;

// An unattended run waits for nobody: from here on every box but a requested one goes to
// the sink instead of the screen and gets the answer of nobody there (OK, No or Cancel).
// An empty sink shows the boxes again.
void SendMessageBoxesTo(MessageBoxSink sink);

}  // namespace framework
