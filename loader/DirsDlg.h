#pragma once
#include "framework/Dialog.h"
#include "framework/MessageMap.h"

// The loader window: the application's main window in window mode.
class CDirsDlg : public framework::CMapped<CDirsDlg, framework::CDialog> {
public:
    explicit CDirsDlg(HFONT dialogFont, HWND parent = nullptr);

    static const framework::CMessageMap<CDirsDlg>& GetMessageMap();

    // Set by the command-line mode: the window then ends itself before it is shown.
    void SetCommandLineMode(bool commandLine) { m_commandLine = commandLine; }

protected:
    BOOL OnInitDialog() override;

private:
    void OnExit();

    HFONT m_dialogFont;
    HICON m_icon = nullptr;
    bool m_commandLine = false;
};
