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
        responder = g_responder;
    }
    if (responder)
        return responder(owner, text, caption, flags);
    // A box without an owner still blocks every window of its thread until it is answered.
    const UINT modality = owner ? 0 : MB_TASKMODAL;
    return ::MessageBoxW(owner, text.c_str(), caption.c_str(), flags | modality);
}

MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder)
{
    std::lock_guard<std::mutex> guard(g_lock);
    std::swap(g_responder, responder);
    return responder;
}

}  // namespace framework
