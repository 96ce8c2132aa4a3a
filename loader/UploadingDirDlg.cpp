/*
 * Uploads the selected directories to one port with the dialog as the upload's observer, then
 * keeps the code, record count and message as the outcome.
 */
#include "UploadingDirDlg.h"

#include "exchange/DirectoryUpload.h"
#include "resource.h"

#include <commctrl.h>

CUploadingDirDlg::CUploadingDirDlg(std::wstring port, ProjectFiles files)
    : CProgressDialog(IDD_UPLOADING_DIR, IDC_UPLOADING_CURRENT, IDC_UPLOADING_OVERALL, IDC_UPLOADING_STAGE),
      m_port(std::move(port)),
      m_files(std::move(files))
{
}

INT_PTR CUploadingDirDlg::RunExchange()
{
    CDirectoryUpload upload;
    upload.SetCaption(L"Dravlink");
    upload.SetObserver(*this);
    upload.SetPendingUploads(m_selection);
    // The count also sizes the overall bar: three directories give the range 0 to 4.
    const int count = m_selection.Count();
    // An empty selection leaves before the outcome is touched and before anything is sent.
    if (count == 0)
        return kNothingSelected;

    // One more step than directories: the synchronisation at the end.
    const HWND overall = GetDlgItem(IDC_UPLOADING_OVERALL);
    ::SendMessageW(overall, PBM_SETRANGE, 0, MAKELPARAM(0, count + 1));
    ::SendMessageW(overall, PBM_SETPOS, 0, 0);
    ::SendMessageW(overall, PBM_SETSTEP, 1, 0);

    m_outcome.ran = true;
    m_outcome.code = upload.UploadDirectories(m_port, m_files);
    m_outcome.records = upload.RecordsSent();
    m_outcome.message = upload.DiagnosticText();
    return m_outcome.code == 0 ? IDOK : IDCANCEL;
}
