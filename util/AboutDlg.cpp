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
    // Which build this is: a site's Telecom component loads only into its own.
    SetDlgItemText(IDC_ABOUT_ARCHITECTURE, sizeof(void*) == 8 ? L"64-разрядная программа" : L"32-разрядная программа");
    return TRUE;
}
