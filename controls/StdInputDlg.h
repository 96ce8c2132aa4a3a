#pragma once
#include "framework/Dialog.h"
#include "util/Handle.h"

#include <string>

// A one-line text input: title, prompt, and after IDOK the typed text. The text is not
// checked here; the caller does that.
class CStdInputDlg : public framework::CDialog {
public:
    CStdInputDlg(const std::wstring& title, const std::wstring& prompt, HWND parent = nullptr);

    // The text the edit starts with (empty unless set), all of it selected.
    void SetInitialText(const std::wstring& text) { m_initialText = text; }

    // Empty unless the dialog ended with IDOK.
    const std::wstring& GetResult() const { return m_result; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::wstring m_title;
    std::wstring m_prompt;
    std::wstring m_initialText;
    std::wstring m_result;
    util::CGdiObject<HBITMAP> m_picture;
};
