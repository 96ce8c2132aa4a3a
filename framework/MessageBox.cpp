#include "MessageBox.h"

#include <mutex>

namespace framework {
namespace {

std::mutex g_lock;
MessageBoxResponder g_responder;
MessageBoxSink g_sink;

// The button that leaves things as they are, as closing the box would.
int AnswerOfNobody(UINT flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_OK: return IDOK;
    default: return IDCANCEL;
    }
}

int Show(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags, bool requested)
{
    MessageBoxResponder responder;
    MessageBoxSink sink;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        responder = g_responder;
        sink = g_sink;
    }
    if (responder)
        return responder(owner, text, caption, flags);
    if (sink && !requested) {
        sink(text, caption);
        return AnswerOfNobody(flags);
    }
    // A box without an owner still blocks every window of its thread until it is answered.
    const UINT modality = owner ? 0 : MB_TASKMODAL;
    return ::MessageBoxW(owner, text.c_str(), caption.c_str(), flags | modality);
}

}  // namespace

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags)
{
    return Show(owner, text, caption, flags, false);
}

int ShowRequestedMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags)
{
    return Show(owner, text, caption, flags, true);
}

MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder)
{
    std::lock_guard<std::mutex> guard(g_lock);
    std::swap(g_responder, responder);
    return responder;
}

void SendMessageBoxesTo(MessageBoxSink sink)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_sink = std::move(sink);
}

}  // namespace framework
