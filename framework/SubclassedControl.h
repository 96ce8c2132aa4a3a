#pragma once
#include "Wnd.h"

namespace framework {

// A control created by a dialog template whose messages reach this object first.
class CSubclassedControl : public CWnd {
public:
    ~CSubclassedControl() override;

    bool SubclassDlgItem(int id, HWND dialog);
    bool Subclass(HWND hwnd);
    void Unsubclass();

protected:
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Runs after the window is gone and the object unbound: a control that owns itself
    // deletes itself here.
    virtual void PostNcDestroy() {}

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR refData);
};

}  // namespace framework
