#include "RecvJournalDlg.h"

#include "DirsDlg.h"
#include "ProgressBars.h"
#include "resource.h"
#include "sqlite/SQLiteException.h"

namespace {

const UINT_PTR kStartTimer = 1;
const UINT kStartDelayMs = 100;

}  // namespace

CRecvJournalDlg::CRecvJournalDlg(CDirsDlg& loaderWindow, std::wstring port)
    : CMapped(IDD_RECV_JOURNAL), m_loaderWindow(loaderWindow), m_port(std::move(port))
{
}

const framework::CMessageMap<CRecvJournalDlg>& CRecvJournalDlg::GetMessageMap()
{
    using Map = framework::CMessageMap<CRecvJournalDlg>;
    static const Map map{
        Map::Message(WM_TIMER, &CRecvJournalDlg::OnTimer),
        Map::Message(WM_PROGRESS_CURRENT_RANGE, &CRecvJournalDlg::OnRange),
        Map::Message(WM_PROGRESS_CURRENT_STEP, &CRecvJournalDlg::OnStep),
    };
    return map;
}

BOOL CRecvJournalDlg::OnInitDialog()
{
    m_exchange.SetCaption(m_caption);
    ::SetTimer(m_hWnd, kStartTimer, kStartDelayMs, nullptr);
    return TRUE;
}

// The whole download runs inside the first tick, on this thread.
LRESULT CRecvJournalDlg::OnTimer(WPARAM timer, LPARAM)
{
    if (timer != kStartTimer)
        return 0;
    ::KillTimer(m_hWnd, kStartTimer);
    const bool withIds = JournalIdsEnabled();

    HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    m_exchange.SetProgressWindow(m_hWnd);
    const int result =
        m_exchange.DownloadJournal(m_port, withIds, false, FilterSet(), m_loaderWindow.GetOverwriteJournal() != 0);
    ::SetCursor(previous);
    EndDialog(result == 0 ? IDOK : IDCANCEL);
    return 0;
}

// A database failure is shown; the journal then comes without identifiers.
bool CRecvJournalDlg::JournalIdsEnabled()
{
    try {
        return m_loaderWindow.Project().IsJournalUploadIdEnabled();
    } catch (const SQLite3::CSQLiteException& error) {
        error.ShowMessage(L"IsJournalUploadIdEnabled");
        return false;
    }
}

LRESULT CRecvJournalDlg::OnRange(WPARAM, LPARAM range)
{
    progress_bars::Restart(GetDlgItem(IDC_RECV_JOURNAL_PROGRESS), range);
    return 1;
}

LRESULT CRecvJournalDlg::OnStep(WPARAM, LPARAM)
{
    progress_bars::Step(GetDlgItem(IDC_RECV_JOURNAL_PROGRESS));
    return 1;
}
