/*
 * Runs the journal download in the progress dialog with a single bar, without overall bar or stage
 * label. The options are copied from the loader window before the worker starts, and the worker
 * then uses the copies alone.
 */
#include "RecvJournalDlg.h"

#include "DirsDlg.h"
#include "resource.h"
#include "sqlite/SQLiteException.h"

CRecvJournalDlg::CRecvJournalDlg(CDirsDlg& loaderWindow, std::wstring port)
    : CProgressDialog(IDD_RECV_JOURNAL, IDC_RECV_JOURNAL_PROGRESS, 0, 0),
      m_loaderWindow(loaderWindow),
      m_port(std::move(port))
{
}

BOOL CRecvJournalDlg::OnInitDialog()
{
    // Everything the worker reads must be set before the base call at the end, which starts the
    // thread; no lock guards these members.
    m_exchange.SetCaption(m_caption);
    m_exchange.SetObserver(*this);
    m_withIds = JournalIdsEnabled();
    m_overwrite = m_loaderWindow.GetOverwriteJournal() != 0;
    return CProgressDialog::OnInitDialog();
}

INT_PTR CRecvJournalDlg::RunExchange()
{
    // DownloadJournal returns 0 for success; any other value ends the dialog with IDCANCEL.
    return m_exchange.DownloadJournal(m_port, m_withIds, false, FilterSet(), m_overwrite) == 0 ? IDOK : IDCANCEL;
}

// A database failure is shown; the journal then comes without identifiers.
bool CRecvJournalDlg::JournalIdsEnabled()
{
    try {
        return m_loaderWindow.Project().IsJournalUploadIdEnabled();
    } catch (const SQLite3::CSQLiteException& error) {
        error.Report(L"IsJournalUploadIdEnabled");
        return false;
    }
}
