#include "AboutDlg.h"

#include "resource.h"
#include "util/FileVersionInfo.h"

CAboutDlg::CAboutDlg(HWND parent) : CDialog(IDD_ABOUTBOX, parent) {}

// The template names the configurator; the texts here are those of the program as shipped.
BOOL CAboutDlg::OnInitDialog()
{
    SetDlgItemText(IDC_ABOUT_LABEL, L"Версия Dravlink:");
    SetText(L"О Dravlink");
    SetDlgItemText(IDC_ABOUT_VERSION, CFileVersionInfo().GetVersionText());
    return TRUE;
}
