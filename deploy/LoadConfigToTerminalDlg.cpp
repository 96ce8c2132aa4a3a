#include "LoadConfigToTerminalDlg.h"

#include "CheckTerminalDlg.h"
#include "LoadingConfigToTerminalDlg.h"
#include "settings/Paths.h"
#include "settings/Setting.h"
#include "contract/PortText.h"
#include "controls/LoggedExchangeWindow.h"
#include "framework/MessageBox.h"
#include "resource.h"

namespace {

const wchar_t* const kPorts[] = {L"COM1", L"COM2", L"COM3", L"COM4", L"COM5", L"COM6", L"COM7", L"COM8", kUsbPortText};

const wchar_t kCaption[] = L"Конфигуратор прошивки";

// WIN.INI: the last port used for the configuration, for the Telecom component's tools.
const wchar_t kWinIniSection[] = L"Norvane";
const wchar_t kWinIniKey[] = L"Telecom";

// The shrunk window ends this far below the expand button.
const int kShrunkMargin = 5;

const DWORD kCentred = WS_VISIBLE | ACS_CENTER;

}  // namespace

CLoadConfigToTerminalDlg::CLoadConfigToTerminalDlg(CConfigProject& project, const std::wstring& port, HWND parent)
    : CMapped(IDD_LOAD_CONFIG, parent), m_project(project), m_port(port)
{
}

const framework::CMessageMap<CLoadConfigToTerminalDlg>& CLoadConfigToTerminalDlg::GetMessageMap()
{
    using Map = framework::CMessageMap<CLoadConfigToTerminalDlg>;
    static const Map map{
        Map::Command(IDC_LOAD_CONFIG_START, &CLoadConfigToTerminalDlg::OnLoad),
        Map::Command(IDC_LOAD_CONFIG_CHECK, &CLoadConfigToTerminalDlg::OnCheck),
        Map::Command(IDC_LOAD_CONFIG_EXPAND, &CLoadConfigToTerminalDlg::OnExpand),
    };
    return map;
}

BOOL CLoadConfigToTerminalDlg::OnInitDialog()
{
    OpenAnimation(kCentred);
    FillPortList();
    SelectPort(m_port.empty() ? settings::Read(settings::TextSetting::Port) : m_port);
    ReadOperations();
    Shrink();
    return TRUE;
}

// The client area of the static that marks the animation's place, in dialog coordinates.
RECT CLoadConfigToTerminalDlg::AnimationPlace() const
{
    const HWND place = GetDlgItem(IDC_LOAD_CONFIG_ANIMATION_PLACE);
    RECT rect{};
    ::GetClientRect(place, &rect);
    ::MapWindowPoints(place, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Opening shows the first frame; with ACS_AUTOPLAY the animation plays at once.
void CLoadConfigToTerminalDlg::OpenAnimation(DWORD style)
{
    const RECT place = AnimationPlace();
    if (!m_animation.IsWindow()) {
        m_animation.Create(m_hWnd, IDC_LOAD_CONFIG_ANIMATION, place, style);
    } else {
        ::SetWindowLongPtrW(m_animation, GWL_STYLE, WS_CHILD | style);
        ::SetWindowPos(m_animation, nullptr, place.left, place.top, place.right - place.left,
                       place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    m_animation.Open(IDR_TRANSFER_AVI);
    if (!(style & ACS_AUTOPLAY))
        ShowFirstFrame();
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// The animation's first two frames are one picture. Played over and over they hold it
// still and keep it painted: a stopped animation control may paint nothing at all.
void CLoadConfigToTerminalDlg::ShowFirstFrame()
{
    m_animation.PlayFrames(0, 1);
}

// The animation rests on its first frame.
void CLoadConfigToTerminalDlg::StopAnimation()
{
    m_animation.Stop();
    ShowFirstFrame();
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CLoadConfigToTerminalDlg::FillPortList()
{
    for (const wchar_t* port : kPorts)
        SendDlgItemMessage(IDC_LOAD_CONFIG_PORT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(port));
}

// The first entry that begins with the text, letter case ignored; otherwise the text as typed.
void CLoadConfigToTerminalDlg::SelectPort(const std::wstring& port)
{
    const LRESULT index =
        port.empty() ? CB_ERR
                     : SendDlgItemMessage(IDC_LOAD_CONFIG_PORT, CB_FINDSTRING, 0, reinterpret_cast<LPARAM>(port.c_str()));
    if (index != CB_ERR)
        SendDlgItemMessage(IDC_LOAD_CONFIG_PORT, CB_SETCURSEL, index);
    else
        SetDlgItemText(IDC_LOAD_CONFIG_PORT, port);
}

void CLoadConfigToTerminalDlg::ReadOperations()
{
    const OperationList list = ReadOperationList(Paths().operationsPath);
    if (list.outcome == OperationList::Outcome::Malformed)
        framework::ShowMessageBox(nullptr, L"Справочник операций содержит неправильного формата данные!", L"Ошибка!",
                                  MB_OK | MB_ICONEXCLAMATION);
    m_operations = list.operations;
    m_operationCount = static_cast<int>(m_operations.size());
    for (const OperationEntry& operation : m_operations)
        SendDlgItemMessage(IDC_LOAD_CONFIG_START_OPERATION, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(operation.name.c_str()));
    if (!m_operations.empty())
        SendDlgItemMessage(IDC_LOAD_CONFIG_START_OPERATION, CB_SETCURSEL, list.startPosition);
}

// Only the animation and "Загрузка" stay in sight; "+" is shown so the rest can be reached.
void CLoadConfigToTerminalDlg::Shrink()
{
    ::GetWindowRect(m_hWnd, &m_fullRect);
    const CWindow expand(GetDlgItem(IDC_LOAD_CONFIG_EXPAND));
    RECT button{};
    ::GetWindowRect(expand, &button);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_fullRect.right - m_fullRect.left, button.bottom + kShrunkMargin - m_fullRect.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    expand.Show(SW_SHOW);
    expand.Enable();
}

void CLoadConfigToTerminalDlg::OnExpand()
{
    const CWindow expand(GetDlgItem(IDC_LOAD_CONFIG_EXPAND));
    // Focus must not stay on a hidden button.
    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(IDC_LOAD_CONFIG_PORT)), TRUE);
    expand.Show(SW_HIDE);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_fullRect.right - m_fullRect.left, m_fullRect.bottom - m_fullRect.top,
                   SWP_NOMOVE | SWP_NOZORDER);
}

// The port as typed or chosen, also left in WIN.INI for the Telecom component's tools.
std::wstring CLoadConfigToTerminalDlg::PortForTelecom() const
{
    const std::wstring port = GetDlgItemText(IDC_LOAD_CONFIG_PORT);
    ::WriteProfileStringW(kWinIniSection, kWinIniKey, port.c_str());
    return port;
}

void CLoadConfigToTerminalDlg::OnLoad()
{
    m_animation.Stop();
    m_animation.Close();
    OpenAnimation(kCentred | ACS_AUTOPLAY);
    const std::wstring port = PortForTelecom();

    CLoadingConfigToTerminalDlg loading(m_project, port, -1, m_hWnd);
    const INT_PTR result = loading.DoModal();
    StopAnimation();

    if (result == CLoadingConfigToTerminalDlg::kLoaded)
        framework::ShowMessageBox(nullptr, L"Загрузка новой конфигурации\nзавершена успешно!", kCaption,
                                  MB_OK | MB_ICONINFORMATION);
    else
        framework::ShowMessageBox(nullptr, L"Конфигурация не была обновлена\nна терминале!", kCaption,
                                  MB_OK | MB_ICONEXCLAMATION);
}

void CLoadConfigToTerminalDlg::OnCheck()
{
    const std::wstring port = PortForTelecom();
    CCheckTerminalDlg check(port, m_hWnd);
    if (RunLoggedExchangeWindow(check, check.Outcome(), Paths().dataFolder, port, ExchangeKind::Identification) ==
        IDOK)
        framework::ShowMessageBox(nullptr, FormatTerminalIdentity(check.Identity(), DeviceIdLabel::SerialNumber),
                                  L"Сведения о терминале", MB_OK | MB_ICONINFORMATION);
}
