#pragma once
#include "exchange/JournalExchange.h"
#include "framework/Dialog.h"
#include "framework/MessageMap.h"

#include <string>

class CDirsDlg;

// Downloads the journal from a one-shot timer on the window's own thread and shows the
// lines received. Ends with IDOK when the download succeeded, IDCANCEL otherwise.
class CRecvJournalDlg : public framework::CMapped<CRecvJournalDlg, framework::CDialog> {
public:
    // The loader window gives the project's journal option and the overwrite setting; the
    // journal comes from the terminal at this port.
    CRecvJournalDlg(CDirsDlg& loaderWindow, std::wstring port);

    static const framework::CMessageMap<CRecvJournalDlg>& GetMessageMap();

    void SetCaption(const std::wstring& caption) { m_caption = caption; }

protected:
    BOOL OnInitDialog() override;
    // Nothing ends the dialog but the end of the download.
    void OnOK() override {}
    void OnCancel() override {}

private:
    LRESULT OnTimer(WPARAM timer, LPARAM lParam);
    LRESULT OnRange(WPARAM wParam, LPARAM lParam);
    LRESULT OnStep(WPARAM wParam, LPARAM lParam);
    bool JournalIdsEnabled();

    CDirsDlg& m_loaderWindow;
    std::wstring m_port;
    std::wstring m_caption;
    JournalExchange m_exchange;
};
