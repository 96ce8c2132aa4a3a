#pragma once
#include "framework/Dialog.h"

// The about box: the program's name, the version of its file and its architecture.
class CAboutDlg : public framework::CDialog {
public:
    explicit CAboutDlg(HWND parent = nullptr);

protected:
    BOOL OnInitDialog() override;
};
