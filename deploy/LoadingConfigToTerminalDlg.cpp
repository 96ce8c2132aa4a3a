#include "LoadingConfigToTerminalDlg.h"

#include "TerminalDatabase.h"
#include "UpdaterProcess.h"
#include "settings/Paths.h"
#include "settings/Setting.h"
#include "controls/LoggedExchangeWindow.h"
#include "framework/MessageBox.h"
#include "resource.h"

namespace {

const UINT kWorkDelayMs = 100;

// The temporary database goes once the updater is done with it, whatever happened. The
// path is read at the end: the build names the file only once it runs.
class CTemporaryFile {
public:
    explicit CTemporaryFile(const std::wstring& path) : m_path(path) {}
    ~CTemporaryFile()
    {
        if (!m_path.empty())
            ::DeleteFileW(m_path.c_str());
    }
    // A copy would delete the same file twice.
    CTemporaryFile(const CTemporaryFile&) = delete;
    CTemporaryFile& operator=(const CTemporaryFile&) = delete;

private:
    // A reference, not a copy: the string is still empty at construction and must outlive this
    // object.
    const std::wstring& m_path;
};

}  // namespace

CLoadingConfigToTerminalDlg::CLoadingConfigToTerminalDlg(CConfigProject& project, const std::wstring& port,
                                                         int startOperationId, HWND parent)
    : CMapped(IDD_LOADING_CONFIG, parent), m_project(project), m_port(port), m_startOperationId(startOperationId)
{
}

const framework::CMessageMap<CLoadingConfigToTerminalDlg>& CLoadingConfigToTerminalDlg::GetMessageMap()
{
    using Map = framework::CMessageMap<CLoadingConfigToTerminalDlg>;
    static const Map map{
        Map::Message(WM_TIMER, &CLoadingConfigToTerminalDlg::OnTimer),
    };
    return map;
}

BOOL CLoadingConfigToTerminalDlg::OnInitDialog()
{
    CentreOnOwner();
    Show(SW_SHOW);
    ::SetTimer(m_hWnd, IDT_LOADING_CONFIG_WORK, kWorkDelayMs, nullptr);
    return TRUE;
}

void CLoadingConfigToTerminalDlg::CentreOnOwner()
{
    RECT area{};
    // Without an owner the work area is used. With an owner spanning 100 to 900 and a window 300
    // wide, the left edge is (100 + 900 - 300) / 2 = 350.
    const HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    if (!owner || !::GetWindowRect(owner, &area))
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    ::SetWindowPos(m_hWnd, nullptr, (area.left + area.right - width) / 2, (area.top + area.bottom - height) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CLoadingConfigToTerminalDlg::OnTimer(WPARAM timer, LPARAM)
{
    if (timer != IDT_LOADING_CONFIG_WORK)
        return 0;
    ::KillTimer(m_hWnd, IDT_LOADING_CONFIG_WORK);
    // The timer is stopped first because the message boxes in Load dispatch messages, and a
    // further tick would start a second load.
    EndDialog(Load());
    return 0;
}

// The load's line in the exchange log: dravpush_pc's exit code, or the dialog's own for a
// load that never reached it, with the message the operator saw.
INT_PTR CLoadingConfigToTerminalDlg::Load()
{
    const PathValues& paths = Paths();
    const std::wstring port = m_port.empty() ? settings::Read(settings::TextSetting::Port) : m_port;
    const CExchangeLogRun log(paths.dataFolder, ExchangeSource::Window, port, ExchangeKind::Configuration);
    std::wstring text = L"Нет ошибок";
    int code = 0;
    const INT_PTR result = Load(port, code, text);
    if (!paths.dataFolder.empty())
        ShowExchangeLogFailure(log.FinishWithText(code, text));
    return result;
}

INT_PTR CLoadingConfigToTerminalDlg::Load(const std::wstring& port, int& code, std::wstring& text)
{
    const PathValues& paths = Paths();
    const std::wstring updater = paths.programFolder + kUpdaterFileName;

    UpdaterRun run;
    {
        std::wstring databasePath;
        // A failed build may leave its file behind too.
        const CTemporaryFile database(databasePath);
        if (!BuildTerminalDatabase(m_project, paths.operationsPath, databasePath, m_startOperationId)) {
            code = static_cast<int>(kBuildFailed);
            text = L"База терминала не построена";
            return kBuildFailed;
        }
        run = RunUpdaterProcess(updater, UpdaterCommandLine(updater, port, databasePath));
    }
    if (!run.started) {
        code = static_cast<int>(kUpdateFailed);
        text = L"Error! Cannot execute: " + updater + L"!";
        framework::ShowMessageBox(nullptr, text, L"Ошибка!", MB_OK);
        return kUpdateFailed;
    }
    if (run.exitCode != 0) {
        code = static_cast<int>(run.exitCode);
        text = L"Ошибка обновления: " + std::to_wstring(code);
        framework::ShowMessageBox(nullptr, text, L"Ошибка!", MB_OK);
        return kUpdateFailed;
    }
    return kLoaded;
}
