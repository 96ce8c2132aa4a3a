/*
 * Puts a C++ object in front of an existing control's window procedure. SubclassProc offers each
 * message to the object's handlers and passes what they leave to the control's own procedure. The
 * binding ends with Unsubclass, the destructor or the window's WM_NCDESTROY, whichever comes
 * first.
 */
#include "SubclassedControl.h"

#include <commctrl.h>

namespace framework {
namespace {

const UINT_PTR kSubclassId = 1;

}  // namespace

CSubclassedControl::~CSubclassedControl()
{
    Unsubclass();
}

bool CSubclassedControl::SubclassDlgItem(int id, HWND dialog)
{
    return Subclass(::GetDlgItem(dialog, id));
}

bool CSubclassedControl::Subclass(HWND hwnd)
{
    // A null handle, as from a dialog item that does not exist, fails here and leaves the object
    // unbound.
    if (!hwnd || !::SetWindowSubclass(hwnd, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this)))
        return false;
    BindHandle(hwnd);
    return true;
}

void CSubclassedControl::Unsubclass()
{
    if (!m_hWnd)
        return;
    ::RemoveWindowSubclass(m_hWnd, SubclassProc, kSubclassId);
    UnbindHandle();
}

LRESULT CSubclassedControl::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::DefSubclassProc(m_hWnd, message, wParam, lParam);
}

LRESULT CALLBACK CSubclassedControl::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                  DWORD_PTR refData)
{
    auto* self = reinterpret_cast<CSubclassedControl*>(refData);
    LRESULT result = 0;
    const bool handled = self->DispatchToHandlers(message, wParam, lParam, result);
    if (message == WM_NCDESTROY) {
        // Unbinding clears m_hWnd, so the default call below uses the hwnd parameter.
        self->Unsubclass();
        result = ::DefSubclassProc(hwnd, message, wParam, lParam);
        // Must come last: the object may delete itself here, so only locals are used afterwards.
        self->PostNcDestroy();
        return result;
    }
    return handled ? result : ::DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace framework
