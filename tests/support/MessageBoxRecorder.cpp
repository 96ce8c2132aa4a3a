/*
 * Installs a recorder's lambda as the framework's message box responder and keeps a copy on a
 * stack, from which the destructor puts back the one below, or null when none is left. Recorders
 * must end in reverse order of creation, since pop_back() drops the newest.
 */
#include "MessageBoxRecorder.h"

#include "framework/MessageBox.h"

#include <functional>

namespace testing_support {
namespace {

using Responder = std::function<int(HWND, const std::wstring&, const std::wstring&, UINT)>;

// Recorders in force, the innermost last: when one ends, the one outside it records again.
std::vector<Responder>& ResponderStack()
{
    static std::vector<Responder> stack;
    return stack;
}

}  // namespace

MessageBoxRecorder::MessageBoxRecorder(int answer)
{
    // Holds this, so the recorder must stay at its address while the responder is installed.
    Responder responder = [this, answer](HWND owner, const std::wstring& text, const std::wstring& caption,
                                         UINT flags) {
        m_messages.push_back({owner, text, caption, flags});
        return answer;
    };
    ResponderStack().push_back(responder);
    framework::SetMessageBoxResponder(responder);
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    ResponderStack().pop_back();
    if (ResponderStack().empty())
        framework::SetMessageBoxResponder(nullptr);
    else
        framework::SetMessageBoxResponder(ResponderStack().back());
}

}  // namespace testing_support
