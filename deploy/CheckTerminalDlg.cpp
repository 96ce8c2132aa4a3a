#include "CheckTerminalDlg.h"

#include "resource.h"

#include <commctrl.h>

namespace {

const UINT kMarqueeIntervalMs = 40;

}  // namespace

CCheckTerminalDlg::CCheckTerminalDlg(std::wstring port, HWND parent)
    : CProgressDialog(IDD_CHECK_TERMINAL, IDC_CHECK_TERMINAL_PROGRESS, 0, 0, parent), m_port(std::move(port))
{
}

BOOL CCheckTerminalDlg::OnInitDialog()
{
    SetDlgItemText(IDC_CHECK_TERMINAL_TEXT, L"Проверка терминала на порту " + m_port + L"...");
    SendDlgItemMessage(IDC_CHECK_TERMINAL_PROGRESS, PBM_SETMARQUEE, TRUE, kMarqueeIntervalMs);
    m_identity.SetObserver(*this);
    return CProgressDialog::OnInitDialog();
}

INT_PTR CCheckTerminalDlg::RunExchange()
{
    m_outcome.ran = true;
    m_outcome.code = m_identity.IdentifyTerminal(m_port);
    if (m_outcome.code == 0)
        m_outcome.deviceId = m_identity.DeviceId();
    return m_outcome.code == 0 ? IDOK : IDCANCEL;
}
