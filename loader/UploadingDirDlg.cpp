#include "UploadingDirDlg.h"

#include "ProgressBars.h"
#include "exchange/DirectoryUpload.h"
#include "resource.h"

#include <commctrl.h>

CUploadingDirDlg::CUploadingDirDlg(std::wstring port) : CMapped(IDD_UPLOADING_DIR), m_port(std::move(port)) {}

const framework::CMessageMap<CUploadingDirDlg>& CUploadingDirDlg::GetMessageMap()
{
    using Map = framework::CMessageMap<CUploadingDirDlg>;
    static const Map map{
        Map::Message(WM_PROGRESS_CURRENT_RANGE, &CUploadingDirDlg::OnCurrentRange),
        Map::Message(WM_PROGRESS_CURRENT_STEP, &CUploadingDirDlg::OnCurrentStep),
        Map::Message(WM_PROGRESS_OVERALL_RANGE, &CUploadingDirDlg::OnOverallRange),
        Map::Message(WM_PROGRESS_OVERALL_STEP, &CUploadingDirDlg::OnOverallStep),
        Map::Message(WM_PROGRESS_STAGE_TEXT, &CUploadingDirDlg::OnStageText),
        Map::Message(WM_UPLOAD_FINISHED, &CUploadingDirDlg::OnFinished),
    };
    return map;
}

BOOL CUploadingDirDlg::OnInitDialog()
{
    Show(SW_SHOW);
    Invalidate();
    Update();
    HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    // Nobody waits for the thread: it ends the dialog by a posted message.
    if (HANDLE thread = ::CreateThread(nullptr, 0, &CUploadingDirDlg::WorkerThread, this, 0, nullptr))
        ::CloseHandle(thread);
    else
        EndDialog(IDCANCEL);
    ::SetCursor(previous);
    return TRUE;
}

DWORD WINAPI CUploadingDirDlg::WorkerThread(void* dialog)
{
    return static_cast<CUploadingDirDlg*>(dialog)->RunUpload();
}

// The worker thread. After the final post it touches the dialog no more.
DWORD CUploadingDirDlg::RunUpload()
{
    const HWND window = m_hWnd;
    DirectoryUpload upload;
    upload.SetCaption(L"Dravlink");
    upload.SetPendingUploads(m_selection);
    const int count = m_selection.Count();
    if (count == 0) {
        ::PostMessageW(window, WM_UPLOAD_FINISHED, 0, kNothingSelected);
        return 255;
    }

    // One more step than directories: the synchronisation at the end.
    const HWND overall = ::GetDlgItem(window, IDC_UPLOADING_OVERALL);
    ::SendMessageW(overall, PBM_SETRANGE, 0, MAKELPARAM(0, count + 1));
    ::SendMessageW(overall, PBM_SETPOS, 0, 0);
    ::SendMessageW(overall, PBM_SETSTEP, 1, 0);

    upload.SetProgressWindow(window);
    const int result = upload.UploadDirectories(m_port);
    ::PostMessageW(window, WM_UPLOAD_FINISHED, 0, result == 0 ? IDOK : IDCANCEL);
    return 0;
}

LRESULT CUploadingDirDlg::OnCurrentRange(WPARAM, LPARAM range)
{
    progress_bars::Restart(GetDlgItem(IDC_UPLOADING_CURRENT), range);
    return 1;
}

LRESULT CUploadingDirDlg::OnCurrentStep(WPARAM, LPARAM)
{
    progress_bars::Step(GetDlgItem(IDC_UPLOADING_CURRENT));
    return 1;
}

LRESULT CUploadingDirDlg::OnOverallRange(WPARAM, LPARAM range)
{
    progress_bars::Restart(GetDlgItem(IDC_UPLOADING_OVERALL), range);
    return 1;
}

LRESULT CUploadingDirDlg::OnOverallStep(WPARAM, LPARAM)
{
    progress_bars::Step(GetDlgItem(IDC_UPLOADING_OVERALL));
    return 1;
}

LRESULT CUploadingDirDlg::OnStageText(WPARAM, LPARAM text)
{
    SetDlgItemText(IDC_UPLOADING_STAGE, reinterpret_cast<const wchar_t*>(text));
    Invalidate();
    Update();
    return 1;
}

LRESULT CUploadingDirDlg::OnFinished(WPARAM, LPARAM result)
{
    EndDialog(result);
    return 0;
}
