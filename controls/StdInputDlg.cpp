/*
 * Fills an input dialog from stored texts and takes the edit's text over on OK.
 */
#include "StdInputDlg.h"

#include "resource.h"

CStdInputDlg::CStdInputDlg(const std::wstring& title, const std::wstring& prompt, HWND parent)
    : CDialog(IDD_STD_INPUT, parent), m_title(title), m_prompt(prompt)
{
}

BOOL CStdInputDlg::OnInitDialog()
{
    // An object shown a second time and cancelled must not return its earlier answer.
    m_result.clear();
    SetText(m_title);
    SetDlgItemText(IDC_STD_INPUT_PROMPT, m_prompt);
    SetDlgItemText(IDC_STD_INPUT_EDIT, m_initialText);
    SendDlgItemMessage(IDC_STD_INPUT_EDIT, EM_SETSEL, 0, -1);
    // Loaded once per object; the static control only borrows the handle, so the member must keep
    // it alive.
    if (!m_picture)
        m_picture.Reset(static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_STD_INPUT),
                                                          IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS)));
    SendDlgItemMessage(IDC_STD_INPUT_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_picture.Get()));
    return TRUE;
}

void CStdInputDlg::OnOK()
{
    m_result = GetDlgItemText(IDC_STD_INPUT_EDIT);
    EndDialog(IDOK);
}
