#pragma once
#include "controls/ProgressDialog.h"
#include "exchange/ExchangeLog.h"
#include "exchange/TerminalIdentity.h"

#include <string>

// "Проверка": the terminal's identification on a worker thread, while a small window
// says so and its parent is disabled; the exchange's messages are shown as message boxes
// on the window's thread. Ends with IDOK when the terminal answered, IDCANCEL otherwise.
class CCheckTerminalDlg : public CProgressDialog {
public:
    CCheckTerminalDlg(std::wstring port, HWND parent);

    // What the terminal told, once the dialog has ended with IDOK.
    const CTerminalIdentity& Identity() const { return m_identity; }
    // Once the dialog has ended.
    const ExchangeOutcome& Outcome() const { return m_outcome; }

protected:
    BOOL OnInitDialog() override;
    INT_PTR RunExchange() override;

private:
    std::wstring m_port;
    CTerminalIdentity m_identity;
    ExchangeOutcome m_outcome;
};
