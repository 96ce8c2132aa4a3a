#include "Dialog.h"

#include "Application.h"

namespace framework {
namespace {

// Messages whose answer is the dialog procedure's return value, not DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message)
{
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
        return true;
    default:
        return false;
    }
}

}  // namespace

CDialog::CDialog(UINT templateId, HWND parent) : m_templateId(templateId), m_parent(parent) {}

INT_PTR CDialog::DoModal()
{
    m_ended = false;
    m_result = -1;
    const HWND owner = ResolveOwner();
    const bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);
    if (ownerWasEnabled)
        ::EnableWindow(owner, FALSE);

    HWND hwnd = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), owner,
                                     DialogProc, reinterpret_cast<LPARAM>(this));
    if (hwnd) {
        if (!m_ended)
            ::ShowWindow(hwnd, SW_SHOWNORMAL);
        RunModalLoop();
    }

    // The owner is enabled again before the dialog goes, so that it takes the activation back.
    if (ownerWasEnabled)
        ::EnableWindow(owner, TRUE);
    if (hwnd && ::IsWindow(hwnd))
        ::DestroyWindow(hwnd);
    return m_result;
}

void CDialog::EndDialog(INT_PTR result)
{
    m_result = result;
    m_ended = true;
    // Wakes the modal loop even when the call came from outside a message.
    if (m_hWnd)
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
}

// Without a parent, the application's main window owns the dialog while it is shown,
// so that it cannot be used meanwhile.
HWND CDialog::ResolveOwner() const
{
    if (m_parent)
        return m_parent;
    const CWinApp* app = CWinApp::GetApp();
    const HWND mainWindow = app && app->m_pMainWnd ? app->m_pMainWnd->GetHandle() : nullptr;
    if (mainWindow && ::IsWindowVisible(mainWindow))
        return mainWindow;
    return nullptr;
}

BOOL CDialog::OnInitDialog()
{
    return TRUE;
}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

bool CDialog::OnWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result)
{
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
        return false;
    switch (LOWORD(wParam)) {
    case IDOK:
        OnOK();
        break;
    case IDCANCEL:
        OnCancel();
        break;
    default:
        return false;
    }
    result = 0;
    return true;
}

void CDialog::RunModalLoop()
{
    while (!m_ended) {
        MSG msg;
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // WM_QUIT belongs to an outer loop: pass it on and leave.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got < 0)
            break;
        if (PreTranslateChain(msg) || ::IsDialogMessageW(m_hWnd, &msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

bool CDialog::PreTranslateChain(MSG& msg) const
{
    for (HWND hwnd = msg.hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
        CWnd* target = CWnd::FromHandle(hwnd);
        if (target && target->PreTranslateMessage(&msg))
            return true;
        if (hwnd == m_hWnd)
            break;
    }
    return false;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<CDialog*>(lParam);
        ::SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        self->BindHandle(hwnd);
        try {
            return self->OnInitDialog();
        } catch (...) {
            ::OutputDebugStringW(L"CDialog: exception in OnInitDialog\n");
            self->EndDialog(-1);
            return FALSE;
        }
    }

    auto* self = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!self)
        return FALSE;

    LRESULT result = 0;
    const bool handled = self->DispatchToHandlers(message, wParam, lParam, result);

    if (message == WM_NCDESTROY) {
        // No virtual may run on this object once its window is gone.
        ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        self->UnbindHandle();
    }
    if (!handled)
        return FALSE;
    if (ReturnsResultDirectly(message))
        return static_cast<INT_PTR>(result);
    ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
    return TRUE;
}

}  // namespace framework
