/*
 * Shows a message box, or lets the installed responder answer in its place; a mutex guards the
 * responder.
 */
#include "MessageBox.h"

#include <mutex>

namespace framework {
namespace {

std::mutex g_lock;
MessageBoxResponder g_responder;

}  // namespace

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags)
{
    MessageBoxResponder responder;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // Copied so that the call runs without the lock: a responder may then call
        // SetMessageBoxResponder without deadlock.
        responder = g_responder;
    }
    if (responder)
        return responder(owner, text, caption, flags);
    return ::MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
}

void SetMessageBoxResponder(MessageBoxResponder responder)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_responder = std::move(responder);
}

}  // namespace framework
