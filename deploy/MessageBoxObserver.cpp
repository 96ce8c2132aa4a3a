/*
 * Passes text, caption and flags unchanged to a message box.
 */
#include "MessageBoxObserver.h"

#include "framework/MessageBox.h"

void CMessageBoxObserver::Message(const std::wstring& text, const std::wstring& caption, unsigned flags)
{
    framework::ShowMessageBox(nullptr, text, caption, flags);
}
