#pragma once
#include "controls/ProgressDialog.h"
#include "exchange/JournalExchange.h"

#include <string>

class CDirsDlg;

// Downloads the journal and shows the lines received. Ends with IDOK when the download
// succeeded, IDCANCEL otherwise.
class CRecvJournalDlg : public CProgressDialog {
public:
    // The loader window gives the project's journal option and the overwrite setting; the
    // journal comes from the terminal at this port.
    CRecvJournalDlg(CDirsDlg& loaderWindow, std::wstring port);

    void SetCaption(const std::wstring& caption) { m_caption = caption; }

protected:
    // Reads the loader window's options here, on the window's thread, then starts.
    BOOL OnInitDialog() override;
    INT_PTR RunExchange() override;

private:
    bool JournalIdsEnabled();

    CDirsDlg& m_loaderWindow;
    std::wstring m_port;
    std::wstring m_caption;
    bool m_withIds = false;
    bool m_overwrite = false;
    CJournalExchange m_exchange;
};
