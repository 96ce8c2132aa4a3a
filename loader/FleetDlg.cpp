/*
 * Shows one row for each port of the fleet and drives two kinds of exchange over them: runs the
 * operator starts through m_fleet, and the automatic exchange in m_automatic, which gets the same
 * ports in the same order, so that a row number means the same port in both. Both report through
 * callbacks that only post messages to the window; the handlers then read the row afresh and
 * redraw it. The buttons that change the list or start a run are disabled while either one works,
 * which keeps the row numbers steady. Closing during an exchange is put off until its finishing
 * message.
 */
#include "FleetDlg.h"

#include "settings/Paths.h"
#include "settings/Setting.h"
#include "exchange/ExchangeLog.h"
#include "fleet/FleetPorts.h"
#include "framework/MessageBox.h"
#include "controls/ListColumns.h"
#include "resource.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>

namespace {

const wchar_t kCaption[] = L"Терминалы";

// The order matters: ShowRow lists its texts in the same order, and kFittedColumns names two
// columns by index, so inserting a column means changing all three. Widths are in dialog units.
const ListColumn kColumns[] = {
    {L"Порт", 80},         {L"Терминал", 100},  {L"Протокол", 42},        {L"Состояние", 52},
    {L"Ход", 150},         {L"Результат", 110}, {L"Последний обмен", 110},
};
// These grow with their longest text.
const int kFittedColumns[] = {5, 6};

// How far back the exchange log is read for each row's last line.
constexpr size_t kLogLinesRead = 1000;

// Returns literals, so the pointer stays valid after the row it was taken for is gone; ShownRow
// relies on this. A value outside the enumeration is shown blank, like Idle.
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
    // Without this check a row whose terminal is not known yet would show the bare separators.
    // Name "A", version "2.1" and id "17" give "A 2.1, 17".
    if (row.programName.empty() && row.deviceId.empty())
        return std::wstring();
    return row.programName + L" " + row.programVersion + L", " + row.deviceId;
}

// The steps against the bar's range (a directory's records, the journal's announced
// lines), after the stage's name where the exchange gives one.
std::wstring ProgressText(const FleetRow& row)
{
    // A row that is not running shows no progress, even if its counters still hold numbers. With
    // stage "S", 40 steps and a range of 200 the text is "S: 40 / 200"; without a range it is "S:
    // 40", and with neither steps nor range the stage stands alone.
    if (row.state != RowState::Running)
        return std::wstring();
    std::wstring count;
    if (row.range > 0)
        count = std::to_wstring(row.steps) + L" / " + std::to_wstring(row.range);
    else if (row.steps > 0)
        count = std::to_wstring(row.steps);
    if (row.stage.empty())
        return count;
    return count.empty() ? row.stage : row.stage + L": " + count;
}

// A result text of several lines is shown on one.
std::wstring OneLine(std::wstring text)
{
    std::replace(text.begin(), text.end(), L'\n', L' ');
    return text;
}

// As the window is resized the list grows with it; the controls below it keep to the
// bottom edge, these to the right one as well, the others to the left one.
const int kBottomRight[] = {IDCANCEL};

// Port texts as the operator typed them: "com3" is "COM3".
bool SamePort(std::wstring one, std::wstring other)
{
    // Both strings are the function's own copies, so they can be upper-cased in place without
    // touching the caller's.
    for (std::wstring* text : {&one, &other})
        if (!text->empty())
            ::CharUpperBuffW(text->data(), static_cast<DWORD>(text->size()));
    return one == other;
}

SIZE SizeOf(const RECT& rect)
{
    return {rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

CFleetDlg::CFleetDlg(CFleet& fleet, FleetWindowSetup setup, HWND parent)
    : CMapped(IDD_FLEET, parent), m_fleet(fleet), m_setup(std::move(setup))
{
}

const framework::CMessageMap<CFleetDlg>& CFleetDlg::GetMessageMap()
{
    using Map = framework::CMessageMap<CFleetDlg>;
    // Both row messages share OnRowChanged, because ShownRow decides which of the two exchanges a
    // row is read from. The finishing messages need separate handlers, as each waits on its own
    // object.
    static const Map map{
        Map::Command(IDC_FLEET_ADD, &CFleetDlg::OnAdd),
        Map::Command(IDC_FLEET_REMOVE, &CFleetDlg::OnRemove),
        Map::Command(IDC_FLEET_FIND, &CFleetDlg::OnFind),
        Map::Command(IDC_FLEET_UPLOAD, &CFleetDlg::OnUpload),
        Map::Command(IDC_FLEET_DOWNLOAD, &CFleetDlg::OnDownload),
        Map::Command(IDC_FLEET_STOP, &CFleetDlg::OnStop),
        Map::Command(IDC_FLEET_AUTO, &CFleetDlg::OnAuto),
        Map::Command(IDC_FLEET_AUTO_CLEAR, &CFleetDlg::OnAutoClear),
        Map::Notify(IDC_FLEET_LIST, LVN_ITEMCHANGED, &CFleetDlg::OnListChanged),
        Map::Message(WM_FLEET_ROW_CHANGED, &CFleetDlg::OnRowChanged),
        Map::Message(WM_FLEET_FINISHED, &CFleetDlg::OnFinished),
        Map::Message(WM_FLEET_AUTO_ROW_CHANGED, &CFleetDlg::OnRowChanged),
        Map::Message(WM_FLEET_AUTO_FINISHED, &CFleetDlg::OnAutoFinished),
        Map::Message(WM_SIZE, &CFleetDlg::OnSize),
        Map::Message(WM_GETMINMAXINFO, &CFleetDlg::OnGetMinMaxInfo),
    };
    return map;
}

BOOL CFleetDlg::OnInitDialog()
{
    // The callbacks hold the window handle by value and only post: the reporting side does not
    // wait for the redraw, and the list is touched by the window's own thread. They are set before
    // StartAutomatic below, which may begin reporting at once.
    const HWND window = m_hWnd;
    m_fleet.SetCallbacks([window](size_t row) { ::PostMessageW(window, WM_FLEET_ROW_CHANGED, row, 0); },
                         [window] { ::PostMessageW(window, WM_FLEET_FINISHED, 0, 0); });
    m_automatic.SetCallbacks([window](size_t row) { ::PostMessageW(window, WM_FLEET_AUTO_ROW_CHANGED, row, 0); },
                             [window] { ::PostMessageW(window, WM_FLEET_AUTO_FINISHED, 0, 0); });
    SendDlgItemMessage(IDC_FLEET_LIST, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                       LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    AddListColumns(m_hWnd, GetDlgItem(IDC_FLEET_LIST), kColumns);
    // Has to precede FitResultColumn, which may widen the window: OnSize measures from the size
    // and rectangles taken here.
    RememberLayout();

    // Ports from the setup come first, then those added by hand. They are kept apart because
    // SaveHandPorts writes back m_handPorts alone.
    m_handPorts = ParseFleetPorts(settings::Read(settings::TextSetting::FleetPorts));
    for (const auto* ports : {&m_setup.machinePorts, &m_handPorts})
        for (const std::wstring& port : *ports)
            m_fleet.AddPort(port);
    // Goes before the rows are added, since drawing a row takes its last exchange from
    // m_lastExchanges by index.
    ReadLastExchanges();
    for (size_t row = 0; row < m_fleet.Count(); ++row)
        AddRowItem(row);
    FitResultColumn();
    // Set before StartAutomatic, which reads this box and not the setting.
    SetChecked(IDC_FLEET_AUTO_CLEAR, settings::Read(settings::FlagSetting::AutoClearJournal));
    if (settings::Read(settings::FlagSetting::AutoExchange)) {
        SetChecked(IDC_FLEET_AUTO, true);
        StartAutomatic();
    }
    ShowRunning();
    // A prefix for the operator to complete; OnAdd refuses it when nothing follows.
    SetDlgItemText(IDC_FLEET_PORT, L"tcp:");
    return TRUE;
}

void CFleetDlg::RememberLayout()
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    m_openedClient = SizeOf(client);
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    m_openedWindow = SizeOf(window);
    // OnSize moves the controls listed here and no others, so a new control left out would stay
    // where it opened while its neighbours move.
    for (const int id : {IDC_FLEET_LIST, IDC_FLEET_PORT_LABEL, IDC_FLEET_PORT, IDC_FLEET_ADD, IDC_FLEET_REMOVE,
                         IDC_FLEET_FIND, IDC_FLEET_UPLOAD, IDC_FLEET_DOWNLOAD, IDC_FLEET_STOP, IDC_FLEET_AUTO,
                         IDC_FLEET_AUTO_CLEAR, IDCANCEL}) {
        RECT rect{};
        ::GetWindowRect(GetDlgItem(id), &rect);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        m_layout.push_back({id, rect});
    }
}

LRESULT CFleetDlg::OnSize(WPARAM type, LPARAM size)
{
    // An empty m_layout means the window is still being set up and there is nothing to measure
    // from yet.
    if (type == SIZE_MINIMIZED || m_layout.empty())
        return 0;
    const int dx = LOWORD(size) - m_openedClient.cx;
    const int dy = HIWORD(size) - m_openedClient.cy;
    for (const Anchored& control : m_layout) {
        // Starts from a copy of the opened rectangle, so shifts do not add up from one message to
        // the next. Opened at 500 by 300 and now 620 by 340, the list gains 120 and 40, IDCANCEL
        // moves by both, and the others only move down by 40.
        RECT rect = control.rect;
        if (control.id == IDC_FLEET_LIST) {
            rect.right += dx;
            rect.bottom += dy;
        } else {
            const bool right = std::find(std::begin(kBottomRight), std::end(kBottomRight), control.id) !=
                               std::end(kBottomRight);
            ::OffsetRect(&rect, right ? dx : 0, dy);
        }
        ::SetWindowPos(GetDlgItem(control.id), nullptr, rect.left, rect.top, rect.right - rect.left,
                       rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

// Never smaller than it opened.
LRESULT CFleetDlg::OnGetMinMaxInfo(WPARAM, LPARAM info)
{
    auto& limits = *reinterpret_cast<MINMAXINFO*>(info);
    // m_openedWindow was taken before the columns were fitted, so the operator can shrink the
    // window below the width it was given for them.
    limits.ptMinTrackSize = {m_openedWindow.cx, m_openedWindow.cy};
    return 0;
}

// The results stay readable whole: the columns grow with their longest text, and the
// window with them as far as the screen allows.
void CFleetDlg::FitResultColumn()
{
    const HWND list = GetDlgItem(IDC_FLEET_LIST);
    for (const int fitted : kFittedColumns) {
        // MapDialogRect turns the opened width into pixels by the dialog's font. Autosizing goes
        // by the texts alone, so a column with short or empty ones would shrink without this
        // floor: if the floor is 165 pixels, a text of 90 gives 165 and one of 240 keeps 240.
        RECT least = {0, 0, kColumns[fitted].widthDlu, 0};
        ::MapDialogRect(m_hWnd, &least);
        ListView_SetColumnWidth(list, fitted, LVSCW_AUTOSIZE);
        if (ListView_GetColumnWidth(list, fitted) < least.right)
            ListView_SetColumnWidth(list, fitted, least.right);
    }
    ShowAllColumns();
}

// Each row's newest line of the exchange log, short: when (the time alone when it was
// today), who, what and its code; "Журнал обменов" shows the whole line.
void CFleetDlg::ReadLastExchanges()
{
    // Entries are matched to rows by index, so this has to run again whenever a port is added or
    // removed. Assigning also blanks each row, which stays blank if no line read from the log is
    // for its port.
    m_lastExchanges.assign(m_fleet.Count(), std::wstring());
    const auto lines = ReadExchangeLog(m_setup.files.dataFolder, kLogLinesRead);
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    // Ten characters of date and one space, eleven in all, the length that is compared and cut off
    // below.
    wchar_t today[16] = {};
    std::swprintf(today, 16, L"%04u-%02u-%02u ", now.wYear, now.wMonth, now.wDay);
    for (size_t row = 0; row < m_lastExchanges.size(); ++row) {
        const std::wstring port = m_fleet.Row(row).port;
        for (const std::vector<std::wstring>& fields : lines) {
            // The lines come newest first, so the first match is the port's latest and ends the
            // search. The size check covers the highest index used here, 6.
            if (fields.size() > 7 && SamePort(fields[2], port)) {
                // A field shorter than eleven characters cannot compare equal, so substr(11) is
                // reached only when that many are there.
                const bool ofToday = fields[0].compare(0, 11, today) == 0;
                m_lastExchanges[row] = (ofToday ? fields[0].substr(11) : fields[0]) + L" " + fields[1] + L", " +
                                       fields[4] + L", код " + fields[6];
                break;
            }
        }
    }
}

// Widens the window until the list shows every column, keeping it on its monitor.
void CFleetDlg::ShowAllColumns()
{
    const HWND list = GetDlgItem(IDC_FLEET_LIST);
    int columns = 0;
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
        columns += ListView_GetColumnWidth(list, i);
    RECT client{};
    ::GetClientRect(list, &client);
    // Room for a vertical scroll bar is counted even if none is showing, so that one appearing
    // later does not cover the last column. Columns of 900 in a client width of 800 with a bar of
    // 17 leave 117 missing.
    const int missing = columns - client.right + ::GetSystemMetrics(SM_CXVSCROLL);
    if (missing <= 0 || ::IsZoomed(m_hWnd))
        return;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    // The width stops at the work area's. The inner minimum then pulls the window left if it would
    // stick out on the right, and the outer maximum holds it at the left edge: in a work area from
    // 0 to 1280, a window at 700 that needs 800 moves to 480. The resulting WM_SIZE lets OnSize
    // stretch the list.
    const int width = std::min<int>(window.right - window.left + missing, work.right - work.left);
    const int left = std::max<int>(work.left, std::min<int>(window.left, work.right - width));
    ::SetWindowPos(m_hWnd, nullptr, left, window.top, width, window.bottom - window.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

// Inserts a blank item and leaves the texts to ShowRow. An item's position has to equal the
// fleet's row number, so rows are added in ascending order with none skipped.
void CFleetDlg::AddRowItem(size_t row)
{
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(row);
    item.pszText = const_cast<wchar_t*>(L"");
    SendDlgItemMessage(IDC_FLEET_LIST, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    ShowRow(row);
}

// A watched port with no terminal in its cradle keeps its last cycle's result beside.
FleetRow CFleetDlg::ShownRow(size_t row, const wchar_t*& state) const
{
    // The whole table switches between the two sources at once. The state text goes out separately
    // because the automatic exchange has a wording of its own that no RowState gives.
    if (!ShowsAutomatic()) {
        const FleetRow shown = m_fleet.Row(row);
        state = StateText(shown.state);
        return shown;
    }
    AutoRow watched = m_automatic.Row(row);
    // The condition is "running or present" as a whole, so a running row shows its exchange even
    // when present is not set.
    state = watched.shown.state == RowState::Running || watched.present ? StateText(watched.shown.state)
                                                                        : L"Ожидание";
    // The ticks stay the operator's choice for the fleet's own runs.
    watched.shown.ticked = m_fleet.Row(row).ticked;
    return watched.shown;
}

void CFleetDlg::ShowRow(size_t row)
{
    const wchar_t* state = L"";
    const FleetRow shown = ShownRow(row, state);
    // The array keeps the built strings alive while the loop passes their pointers to the list. A
    // row beyond m_lastExchanges gets a blank text, not a read past its end.
    const std::wstring texts[] = {shown.port,
                                  TerminalText(shown),
                                  shown.protocolVersion,
                                  state,
                                  ProgressText(shown),
                                  OneLine(shown.resultText),
                                  row < m_lastExchanges.size() ? m_lastExchanges[row] : std::wstring()};
    const HWND list = GetDlgItem(IDC_FLEET_LIST);
    for (int column = 0; column < static_cast<int>(std::size(texts)); ++column) {
        LVITEMW item = {};
        item.iSubItem = column;
        item.pszText = const_cast<wchar_t*>(texts[column].c_str());
        ::SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    }
    // Setting the check box makes the list send LVN_ITEMCHANGED before the call returns. The flag
    // has OnListChanged ignore it; otherwise drawing a row would count as the operator's tick.
    m_showing = true;
    ListView_SetCheckState(list, static_cast<int>(row), shown.ticked);
    m_showing = false;
}

void CFleetDlg::ShowAllRows()
{
    // The log is read once for all rows, and the columns are fitted last, when the new texts are
    // in place.
    ReadLastExchanges();
    for (size_t row = 0; row < m_fleet.Count(); ++row)
        ShowRow(row);
    FitResultColumn();
}

// While a run or the automatic exchange goes, only "Остановить" acts (and the automatic
// exchange's own boxes).
void CFleetDlg::ShowRunning()
{
    const bool running = m_fleet.Running();
    const bool automatic = m_automatic.Running();
    for (const int id : {IDC_FLEET_ADD, IDC_FLEET_REMOVE, IDC_FLEET_FIND, IDC_FLEET_UPLOAD, IDC_FLEET_DOWNLOAD})
        CWindow(GetDlgItem(id)).Enable(!running && !automatic);
    // The box stays live while the automatic exchange watches, so that it can be switched off. It
    // locks when the exchange still runs but no longer watches, because ticking it then would call
    // Start before the end.
    CWindow(GetDlgItem(IDC_FLEET_AUTO)).Enable(!running && !(automatic && !m_automatic.Watching()));
    // Once a stop has been requested there is nothing more to ask for, so the button goes grey
    // although the run may still be winding down.
    const bool stoppable = (running && !m_fleet.StopRequested()) || (automatic && !m_automatic.StopRequested());
    CWindow(GetDlgItem(IDC_FLEET_STOP)).Enable(stoppable);
}

void CFleetDlg::SaveHandPorts()
{
    settings::Write(settings::TextSetting::FleetPorts, JoinFleetPorts(m_handPorts));
}

void CFleetDlg::StartRun(FleetOperation operation)
{
    FleetJob job;
    job.operation = operation;
    job.files = m_setup.files;
    job.directories = m_setup.directories;
    job.overwriteJournal = m_setup.overwriteJournal;
    job.journalWithIds = m_setup.journalWithIds;
    // A refusal is put to the operator as nothing being ticked; the table and the buttons are left
    // as they were.
    if (!m_fleet.Start(job)) {
        framework::ShowMessageBox(m_hWnd, L"Отметьте галочками терминалы или нажмите \"Найти\"!", kCaption,
                                  MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ShowAllRows();
    ShowRunning();
}

void CFleetDlg::StartAutomatic()
{
    // Takes the rows in order, ticked or not: the ticks do not limit the automatic exchange.
    std::vector<std::wstring> ports;
    for (size_t row = 0; row < m_fleet.Count(); ++row)
        ports.push_back(m_fleet.Row(row).port);
    AutoExchangeJob job;
    job.files = m_setup.files;
    job.directories = m_setup.directories;
    job.overwriteJournal = m_setup.overwriteJournal;
    job.journalWithIds = m_setup.journalWithIds;
    job.archiveDays = m_setup.archiveDays;
    job.clearJournal = IsChecked(IDC_FLEET_AUTO_CLEAR);
    // Clamped before the conversion, so a negative setting cannot turn into a huge unsigned wait:
    // 0 gives 1000 ms, and 5000 is cut to 3600 and gives 3,600,000 ms.
    const int seconds = std::clamp(settings::Read(settings::IntSetting::AutoPollSeconds), 1, 3600);
    job.pollMs = static_cast<DWORD>(seconds) * 1000;
    if (m_automatic.Start(ports, job))
        ShowAllRows();
}

void CFleetDlg::OnAuto()
{
    // The choice is saved first, whether or not the exchange then starts. After EndWatch it may
    // still be running, in which case ShowRunning locks the box until OnAutoFinished.
    const bool on = IsChecked(IDC_FLEET_AUTO);
    settings::Write(settings::FlagSetting::AutoExchange, on);
    if (on)
        StartAutomatic();
    else
        m_automatic.EndWatch();
    ShowRunning();
}

void CFleetDlg::OnAutoClear()
{
    // Handed on at once as well as saved, since StartAutomatic reads the box only at the start.
    const bool on = IsChecked(IDC_FLEET_AUTO_CLEAR);
    settings::Write(settings::FlagSetting::AutoClearJournal, on);
    m_automatic.SetClearJournal(on);
}

void CFleetDlg::OnAdd()
{
    const std::wstring port = GetDlgItemText(IDC_FLEET_PORT);
    // AddPort stands last because it is the one test that changes the fleet; an empty text or the
    // bare prefix must not get that far.
    if (port.empty() || port == L"tcp:" || !m_fleet.AddPort(port)) {
        framework::ShowMessageBox(m_hWnd, L"Порт \"" + port + L"\" уже есть в списке или не задан!", kCaption,
                                  MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Gives the new last row its entry in m_lastExchanges before AddRowItem draws it.
    ReadLastExchanges();
    AddRowItem(m_fleet.Count() - 1);
    m_handPorts.push_back(port);
    SaveHandPorts();
    SetDlgItemText(IDC_FLEET_PORT, L"tcp:");
}

void CFleetDlg::OnRemove()
{
    const HWND list = GetDlgItem(IDC_FLEET_LIST);
    // Works on the highlighted row, not on the ticked ones.
    const int selected = ListView_GetNextItem(list, -1, LVNI_SELECTED);
    if (selected < 0)
        return;
    // Copied before the removal, because afterwards the same number stands for the next port or
    // for none.
    const std::wstring port = m_fleet.Row(selected).port;
    // The list item goes only if the fleet gave up its row; otherwise the two numberings would
    // part.
    if (!m_fleet.RemovePort(selected))
        return;
    ReadLastExchanges();
    ListView_DeleteItem(list, selected);
    // A port that came from the setup is not found here, so its removal is not saved and the next
    // opening adds it again.
    const auto hand = std::find(m_handPorts.begin(), m_handPorts.end(), port);
    if (hand != m_handPorts.end()) {
        m_handPorts.erase(hand);
        SaveHandPorts();
    }
}

void CFleetDlg::OnUpload()
{
    // Checked before StartRun, whose own message speaks of terminals and would mislead here.
    if (!m_setup.directories.AnySelected()) {
        framework::ShowMessageBox(nullptr, L"Выберите галочками справочники, которые необходимо загрузить!",
                                  L"Ошибка!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    StartRun(FleetOperation::Upload);
}

// Also ends the automatic exchange: its box goes off.
void CFleetDlg::OnStop()
{
    // The exchange may go on for a while after the request; the finishing message brings the
    // buttons back. Unlike OnCancel, this also clears the saved setting, so the next opening does
    // not start the exchange by itself.
    m_fleet.Stop();
    if (m_automatic.Running()) {
        m_automatic.Stop();
        SetChecked(IDC_FLEET_AUTO, false);
        settings::Write(settings::FlagSetting::AutoExchange, false);
    }
    ShowRunning();
}

// The automatic exchange ends with the window (its box stays as it is for the next
// opening): the window closes once every cycle has reached its safe point.
void CFleetDlg::OnCancel()
{
    // EndDialog is left to OnAutoFinished here, and to OnFinished for a run already asked to stop.
    // A run nobody has asked to stop is not interrupted: the operator gets the message and the
    // window stays.
    if (m_automatic.Running()) {
        m_automatic.Stop();
        m_closeWhenDone = true;
        ShowRunning();
        return;
    }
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

// A row that has ended shows its result whole at once, before the others end.
LRESULT CFleetDlg::OnRowChanged(WPARAM row, LPARAM)
{
    // The message was posted, so the list may have become shorter by the time it arrives.
    if (row >= m_fleet.Count())
        return 0;
    const wchar_t* state = L"";
    const bool ended = ShownRow(row, state).state != RowState::Running;
    // The log is read again only for a row that has ended; a progress step needs just the redraw.
    if (ended)
        ReadLastExchanges();
    ShowRow(row);
    if (ended)
        FitResultColumn();
    return 0;
}

LRESULT CFleetDlg::OnFinished(WPARAM, LPARAM)
{
    // Waits first, so that the rows and buttons are drawn from the finished run and a postponed
    // close comes last.
    m_fleet.Wait();
    ShowAllRows();
    ShowRunning();
    if (m_closeWhenDone)
        EndDialog(IDCANCEL);
    return 0;
}

// The list shows the fleet's rows again.
LRESULT CFleetDlg::OnAutoFinished(WPARAM, LPARAM)
{
    // The same order as in OnFinished, here for the close that OnCancel put off.
    m_automatic.Wait();
    ShowAllRows();
    ShowRunning();
    if (m_closeWhenDone)
        EndDialog(IDCANCEL);
    return 0;
}

// The operator's tick goes to the fleet; during a run the row keeps the one it had.
LRESULT CFleetDlg::OnListChanged(NMHDR* header)
{
    // The check box lives in the state image bits, so comparing the old and new states there tells
    // a tick from a change of selection or focus: unticked 0x1000 to ticked 0x2000 differs under
    // the mask, while selecting a row changes only bit 0x2.
    const NMLISTVIEW& change = *reinterpret_cast<NMLISTVIEW*>(header);
    if (m_showing || change.iItem < 0 || !(change.uChanged & LVIF_STATE) ||
        ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) == 0)
        return 0;
    const bool ticked = ListView_GetCheckState(header->hwndFrom, change.iItem) != FALSE;
    // If the fleet refuses, ShowRow puts the box back to the fleet's value, with m_showing set so
    // that this does not come back here as another tick.
    if (!m_fleet.SetTicked(change.iItem, ticked))
        ShowRow(change.iItem);
    return 0;
}
