#include "ProgressDialog.h"

#include "ProgressBars.h"
#include "framework/MessageBox.h"
#include "util/Handle.h"
#include "resource.h"

namespace {

struct ShownMessage {
    const std::wstring& text;
    const std::wstring& caption;
    unsigned flags;
};

}  // namespace

CProgressDialog::CProgressDialog(UINT dialog, int currentBar, int overallBar, int stageLabel, HWND parent)
    : CMapped(dialog, parent), m_currentBar(currentBar), m_overallBar(overallBar), m_stageLabel(stageLabel)
{
}

const framework::CMessageMap<CProgressDialog>& CProgressDialog::GetMessageMap()
{
    using Map = framework::CMessageMap<CProgressDialog>;
    static const Map map{
        Map::Message(WM_PROGRESS_CURRENT_RANGE, &CProgressDialog::OnCurrentRange),
        Map::Message(WM_PROGRESS_CURRENT_STEP, &CProgressDialog::OnCurrentStep),
        Map::Message(WM_PROGRESS_OVERALL_RANGE, &CProgressDialog::OnOverallRange),
        Map::Message(WM_PROGRESS_OVERALL_STEP, &CProgressDialog::OnOverallStep),
        Map::Message(WM_PROGRESS_STAGE_TEXT, &CProgressDialog::OnStageText),
        Map::Message(WM_PROGRESS_MESSAGE, &CProgressDialog::OnMessage),
        Map::Message(WM_PROGRESS_FINISHED, &CProgressDialog::OnFinished),
    };
    return map;
}

BOOL CProgressDialog::OnInitDialog()
{
    if (HMENU systemMenu = ::GetSystemMenu(m_hWnd, FALSE))
        ::EnableMenuItem(systemMenu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    Show(SW_SHOW);
    Invalidate();
    Update();
    HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    // Nobody waits for the thread: it ends the dialog by a posted message.
    const util::CHandle thread(::CreateThread(nullptr, 0, &CProgressDialog::WorkerThread, this, 0, nullptr));
    if (!thread)
        EndDialog(IDCANCEL);
    ::SetCursor(previous);
    return TRUE;
}

// After the final post the worker touches the dialog no more.
DWORD WINAPI CProgressDialog::WorkerThread(void* dialog)
{
    CProgressDialog& self = *static_cast<CProgressDialog*>(dialog);
    const HWND window = self.m_hWnd;
    const INT_PTR result = self.RunExchange();
    ::PostMessageW(window, WM_PROGRESS_FINISHED, 0, result);
    return 0;
}

void CProgressDialog::CurrentRange(int range)
{
    ::SendMessageW(m_hWnd, WM_PROGRESS_CURRENT_RANGE, 0, range);
}

void CProgressDialog::CurrentStep()
{
    ::SendMessageW(m_hWnd, WM_PROGRESS_CURRENT_STEP, 0, 0);
}

void CProgressDialog::OverallRange(int range)
{
    ::SendMessageW(m_hWnd, WM_PROGRESS_OVERALL_RANGE, 0, range);
}

void CProgressDialog::OverallStep()
{
    ::SendMessageW(m_hWnd, WM_PROGRESS_OVERALL_STEP, 0, 0);
}

void CProgressDialog::Stage(const std::wstring& text)
{
    ::SendMessageW(m_hWnd, WM_PROGRESS_STAGE_TEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void CProgressDialog::Message(const std::wstring& text, const std::wstring& caption, unsigned flags)
{
    const ShownMessage message{text, caption, flags};
    ::SendMessageW(m_hWnd, WM_PROGRESS_MESSAGE, 0, reinterpret_cast<LPARAM>(&message));
}

LRESULT CProgressDialog::OnCurrentRange(WPARAM, LPARAM range)
{
    progress_bars::Restart(GetDlgItem(m_currentBar), range);
    return 1;
}

LRESULT CProgressDialog::OnCurrentStep(WPARAM, LPARAM)
{
    progress_bars::Step(GetDlgItem(m_currentBar));
    return 1;
}

LRESULT CProgressDialog::OnOverallRange(WPARAM, LPARAM range)
{
    if (m_overallBar)
        progress_bars::Restart(GetDlgItem(m_overallBar), range);
    return 1;
}

LRESULT CProgressDialog::OnOverallStep(WPARAM, LPARAM)
{
    if (m_overallBar)
        progress_bars::Step(GetDlgItem(m_overallBar));
    return 1;
}

LRESULT CProgressDialog::OnStageText(WPARAM, LPARAM text)
{
    if (m_stageLabel) {
        SetDlgItemText(m_stageLabel, reinterpret_cast<const wchar_t*>(text));
        Invalidate();
        Update();
    }
    return 1;
}

// The exchange's messages have no owner, as when the exchange showed them itself.
LRESULT CProgressDialog::OnMessage(WPARAM, LPARAM message)
{
    const ShownMessage& shown = *reinterpret_cast<const ShownMessage*>(message);
    framework::ShowMessageBox(nullptr, shown.text, shown.caption, shown.flags);
    return 1;
}

LRESULT CProgressDialog::OnFinished(WPARAM, LPARAM result)
{
    EndDialog(result);
    return 0;
}
