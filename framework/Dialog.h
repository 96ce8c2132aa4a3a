#pragma once
#include "Wnd.h"

namespace framework {

// A dialog from a resource template, run modally by its own message loop so that
// PreTranslateMessage sees every message before the dialog manager does.
class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, HWND parent = nullptr);

    INT_PTR DoModal();
    void EndDialog(INT_PTR result);

protected:
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    bool OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND ResolveOwner() const;
    bool PreTranslateChain(MSG& msg) const;
    void RunModalLoop();

    UINT m_templateId;
    HWND m_parent;
    bool m_ended = false;
    INT_PTR m_result = -1;
};

}  // namespace framework
