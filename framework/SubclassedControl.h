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

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR refData);
};

}  // namespace framework
