#include "FleetDlg.h"

#include "settings/Paths.h"
#include "settings/Settings.h"
#include "fleet/FleetPorts.h"
#include "framework/MessageBox.h"
#include "resource.h"

#include <commctrl.h>

#include <algorithm>

namespace {

const wchar_t kCaption[] = L"Терминалы";

struct Column {
    const wchar_t* title;
    int widthDlu;
};

const Column kColumns[] = {
    {L"Порт", 92}, {L"Терминал", 110}, {L"Протокол", 42}, {L"Состояние", 52}, {L"Ход", 84}, {L"Результат", 162},
};
const int kResultColumn = 5;

const wchar_t* StateText(RowState state)
{
    switch (state) {
    case RowState::Idle:
        return L"";
    case RowState::Running:
        return L"Идёт обмен";
    case RowState::Succeeded:
        return L"Готово";
    case RowState::Failed:
        return L"Ошибка";
    case RowState::Stopped:
        return L"Остановлен";
    }
    return L"";
}

std::wstring TerminalText(const FleetRow& row)
{
    if (row.programName.empty() && row.deviceId.empty())
        return std::wstring();
    return row.programName + L" " + row.programVersion + L", " + row.deviceId;
}

// The journal counts its lines against the announced number; the upload names its stage.
std::wstring ProgressText(const FleetRow& row)
{
    if (row.state != RowState::Running)
        return std::wstring();
    if (!row.stage.empty())
        return row.steps > 0 ? row.stage + L": " + std::to_wstring(row.steps) : row.stage;
    if (row.range > 0)
        return std::to_wstring(row.steps) + L" / " + std::to_wstring(row.range);
    return std::wstring();
}

// A result text of several lines is shown on one.
std::wstring OneLine(std::wstring text)
{
    std::replace(text.begin(), text.end(), L'\n', L' ');
    return text;
}

}  // namespace

CFleetDlg::CFleetDlg(FleetWindowSetup setup, HWND parent) : CMapped(IDD_FLEET, parent), m_setup(std::move(setup)) {}

const framework::CMessageMap<CFleetDlg>& CFleetDlg::GetMessageMap()
{
    using Map = framework::CMessageMap<CFleetDlg>;
    static const Map map{
        Map::Command(IDC_FLEET_ADD, &CFleetDlg::OnAdd),
        Map::Command(IDC_FLEET_REMOVE, &CFleetDlg::OnRemove),
        Map::Command(IDC_FLEET_FIND, &CFleetDlg::OnFind),
        Map::Command(IDC_FLEET_UPLOAD, &CFleetDlg::OnUpload),
        Map::Command(IDC_FLEET_DOWNLOAD, &CFleetDlg::OnDownload),
        Map::Command(IDC_FLEET_STOP, &CFleetDlg::OnStop),
        Map::Notify(IDC_FLEET_LIST, LVN_ITEMCHANGED, &CFleetDlg::OnListChanged),
        Map::Message(WM_FLEET_ROW_CHANGED, &CFleetDlg::OnRowChanged),
        Map::Message(WM_FLEET_FINISHED, &CFleetDlg::OnFinished),
    };
    return map;
}

BOOL CFleetDlg::OnInitDialog()
{
    const HWND window = m_hWnd;
    m_fleet.SetCallbacks([window](size_t row) { ::PostMessageW(window, WM_FLEET_ROW_CHANGED, row, 0); },
                         [window] { ::PostMessageW(window, WM_FLEET_FINISHED, 0, 0); });
    SendDlgItemMessage(IDC_FLEET_LIST, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                       LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    AddColumns();

    m_handPorts = ParseFleetPorts(
        settings::ReadText(Paths().loaderSettingsFile, settings::kFleetPorts, std::wstring()));
    for (const auto* ports : {&m_setup.machinePorts, &m_handPorts})
        for (const std::wstring& port : *ports)
            if (m_fleet.AddPort(port))
                AddRowItem(m_fleet.Count() - 1);
    SetDlgItemText(IDC_FLEET_PORT, L"tcp:");
    return TRUE;
}

void CFleetDlg::AddColumns()
{
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
        RECT width = {0, 0, kColumns[i].widthDlu, 0};
        ::MapDialogRect(m_hWnd, &width);
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<wchar_t*>(kColumns[i].title);
        column.cx = width.right;
        SendDlgItemMessage(IDC_FLEET_LIST, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
}

// The results stay readable whole: the column grows with its longest text.
void CFleetDlg::FitResultColumn()
{
    const HWND list = GetDlgItem(IDC_FLEET_LIST);
    RECT least = {0, 0, kColumns[kResultColumn].widthDlu, 0};
    ::MapDialogRect(m_hWnd, &least);
    ListView_SetColumnWidth(list, kResultColumn, LVSCW_AUTOSIZE);
    if (ListView_GetColumnWidth(list, kResultColumn) < least.right)
        ListView_SetColumnWidth(list, kResultColumn, least.right);
}

void CFleetDlg::AddRowItem(size_t row)
{
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(row);
    item.pszText = const_cast<wchar_t*>(L"");
    SendDlgItemMessage(IDC_FLEET_LIST, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    ShowRow(row);
}

void CFleetDlg::ShowRow(size_t row)
{
    const FleetRow shown = m_fleet.Row(row);
    const std::wstring texts[] = {shown.port,           TerminalText(shown),      shown.protocolVersion,
                                  StateText(shown.state), ProgressText(shown), OneLine(shown.resultText)};
    const HWND list = GetDlgItem(IDC_FLEET_LIST);
    for (int column = 0; column < static_cast<int>(std::size(texts)); ++column) {
        LVITEMW item = {};
        item.iSubItem = column;
        item.pszText = const_cast<wchar_t*>(texts[column].c_str());
        ::SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    }
    m_showing = true;
    ListView_SetCheckState(list, static_cast<int>(row), shown.ticked);
    m_showing = false;
}

// While a run goes, only "Остановить" acts.
void CFleetDlg::ShowRunning()
{
    const bool running = m_fleet.Running();
    for (const int id : {IDC_FLEET_ADD, IDC_FLEET_REMOVE, IDC_FLEET_FIND, IDC_FLEET_UPLOAD, IDC_FLEET_DOWNLOAD})
        CWindow(GetDlgItem(id)).Enable(!running);
    CWindow(GetDlgItem(IDC_FLEET_STOP)).Enable(running && !m_fleet.StopRequested());
}

void CFleetDlg::SaveHandPorts()
{
    settings::WriteText(Paths().loaderSettingsFile, settings::kFleetPorts, JoinFleetPorts(m_handPorts));
}

void CFleetDlg::StartRun(FleetOperation operation)
{
    FleetJob job;
    job.operation = operation;
    job.files = m_setup.files;
    job.directories = m_setup.directories;
    job.overwriteJournal = m_setup.overwriteJournal;
    job.journalWithIds = m_setup.journalWithIds;
    if (!m_fleet.Start(job)) {
        framework::ShowMessageBox(m_hWnd, L"Отметьте галочками терминалы или нажмите \"Найти\"!", kCaption,
                                  MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    for (size_t row = 0; row < m_fleet.Count(); ++row)
        ShowRow(row);
    ShowRunning();
}

void CFleetDlg::OnAdd()
{
    const std::wstring port = GetDlgItemText(IDC_FLEET_PORT);
    if (port.empty() || port == L"tcp:" || !m_fleet.AddPort(port)) {
        framework::ShowMessageBox(m_hWnd, L"Порт \"" + port + L"\" уже есть в списке или не задан!", kCaption,
                                  MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    AddRowItem(m_fleet.Count() - 1);
    m_handPorts.push_back(port);
    SaveHandPorts();
    SetDlgItemText(IDC_FLEET_PORT, L"tcp:");
}

void CFleetDlg::OnRemove()
{
    const HWND list = GetDlgItem(IDC_FLEET_LIST);
    const int selected = ListView_GetNextItem(list, -1, LVNI_SELECTED);
    if (selected < 0)
        return;
    const std::wstring port = m_fleet.Row(selected).port;
    if (!m_fleet.RemovePort(selected))
        return;
    ListView_DeleteItem(list, selected);
    const auto hand = std::find(m_handPorts.begin(), m_handPorts.end(), port);
    if (hand != m_handPorts.end()) {
        m_handPorts.erase(hand);
        SaveHandPorts();
    }
}

void CFleetDlg::OnUpload()
{
    if (!m_setup.directories.AnySelected()) {
        framework::ShowMessageBox(nullptr, L"Выберите галочками справочники, которые необходимо загрузить!",
                                  L"Ошибка!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    StartRun(FleetOperation::Upload);
}

void CFleetDlg::OnStop()
{
    m_fleet.Stop();
    ShowRunning();
}

void CFleetDlg::OnCancel()
{
    if (!m_fleet.Running()) {
        EndDialog(IDCANCEL);
        return;
    }
    if (m_fleet.StopRequested()) {
        m_closeWhenDone = true;
        return;
    }
    framework::ShowMessageBox(m_hWnd, L"Идёт обмен с терминалами. Чтобы закрыть окно, нажмите \"Остановить\".",
                              kCaption, MB_OK | MB_ICONEXCLAMATION);
}

LRESULT CFleetDlg::OnRowChanged(WPARAM row, LPARAM)
{
    if (row < m_fleet.Count())
        ShowRow(row);
    return 0;
}

LRESULT CFleetDlg::OnFinished(WPARAM, LPARAM)
{
    m_fleet.Wait();
    for (size_t row = 0; row < m_fleet.Count(); ++row)
        ShowRow(row);
    FitResultColumn();
    ShowRunning();
    if (m_closeWhenDone)
        EndDialog(IDCANCEL);
    return 0;
}

// The operator's tick goes to the fleet; during a run the row keeps the one it had.
LRESULT CFleetDlg::OnListChanged(NMHDR* header)
{
    const NMLISTVIEW& change = *reinterpret_cast<NMLISTVIEW*>(header);
    if (m_showing || change.iItem < 0 || !(change.uChanged & LVIF_STATE) ||
        ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) == 0)
        return 0;
    const bool ticked = ListView_GetCheckState(header->hwndFrom, change.iItem) != FALSE;
    if (!m_fleet.SetTicked(change.iItem, ticked))
        ShowRow(change.iItem);
    return 0;
}
