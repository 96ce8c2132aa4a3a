/*
 * Runs one journal download inside a progress dialog: the exchange is set up before the base class
 * initialises, and the download's code becomes both the stored outcome and the dialog's result.
 */
#include "RecvJournalDlg.h"

#include "resource.h"

CRecvJournalDlg::CRecvJournalDlg(JournalDownloadSetup setup)
    : CProgressDialog(IDD_RECV_JOURNAL, IDC_RECV_JOURNAL_PROGRESS, 0, 0), m_setup(std::move(setup))
{
}

BOOL CRecvJournalDlg::OnInitDialog()
{
    m_exchange.SetCaption(m_caption);
    m_exchange.SetObserver(*this);
    m_exchange.SetArchive(m_setup.archive);
    return CProgressDialog::OnInitDialog();
}

INT_PTR CRecvJournalDlg::RunExchange()
{
    // Set before the download starts, so a failed one still counts as run.
    m_outcome.ran = true;
    m_outcome.code = m_exchange.DownloadJournal(m_setup.port, m_setup.journalPath, m_setup.withIds, false,
                                                FilterSet(), m_setup.overwrite);
    m_outcome.records = m_exchange.LinesReceived();
    return m_outcome.code == 0 ? IDOK : IDCANCEL;
}
