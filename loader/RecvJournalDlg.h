#pragma once
#include "controls/ProgressDialog.h"
#include "exchange/ExchangeLog.h"
#include "exchange/JournalExchange.h"

#include <string>

// What one journal download of the loader window fetches, from where and into which file.
struct JournalDownloadSetup {
    std::wstring port;
    std::wstring journalPath;
    bool withIds = false;    // "031" instead of "021"
    bool overwrite = true;   // as the "OverwriteJournal" setting
    JournalArchiveSetup archive;
};

// Downloads the journal and shows the lines received. Ends with IDOK when the download
// succeeded, IDCANCEL otherwise.
class CRecvJournalDlg : public CProgressDialog {
public:
    explicit CRecvJournalDlg(JournalDownloadSetup setup);

    void SetCaption(const std::wstring& caption) { m_caption = caption; }
    // Once the dialog has ended.
    const ExchangeOutcome& Outcome() const { return m_outcome; }

protected:
    BOOL OnInitDialog() override;
    INT_PTR RunExchange() override;

private:
    JournalDownloadSetup m_setup;
    std::wstring m_caption;
    CJournalExchange m_exchange;
    ExchangeOutcome m_outcome;
};
