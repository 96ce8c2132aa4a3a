/*
 * Runs the loader's main dialog: one row per directory file with its record count, and buttons
 * that edit the files, manage the project and start exchanges with a terminal. A project load or
 * switch sets Paths(); BuildDirectoryStatus then fills m_statuses from those paths,
 * RefreshRecordCounts paints the rows from it, and WatchDataFolder moves the watch. A change in
 * the folder comes back as WM_DIRECTORY_FILES_CHANGED and repaints the rows. The ticks live in the
 * check boxes alone, so the upload and the fleet window read them from the controls when they
 * start.
 */
#include "DirsDlg.h"

#include "EditDirGridDlg.h"
#include "ExchangeLogDlg.h"
#include "FleetDlg.h"
#include "RecvJournalDlg.h"
#include "UploadingDirDlg.h"
#include "settings/Paths.h"
#include "settings/Setting.h"
#include "catalog/Directories.h"
#include "config/KorvanetDlg.h"
#include "config/PrintCommand.h"
#include "config/ProjectCommands.h"
#include "controls/LoggedExchangeWindow.h"
#include "contract/PortText.h"
#include "deploy/ConfigurationExport.h"
#include "deploy/LoadConfigToTerminalDlg.h"
#include "deploy/CheckTerminalDlg.h"
#include "framework/MessageBox.h"
#include "resource.h"
#include "sqlite/SQLiteException.h"
#include "util/AboutDlg.h"
#include "util/CodePage.h"
#include "util/FileVersionInfo.h"
#include "util/OperatorGuide.h"
#include "util/SerialPorts.h"

namespace {

// The looked-up pointer is used without a null test, so kind must belong to a known directory. The
// kinds in m_statuses qualify, since BuildDirectoryStatus takes them from Directories().
const DirectoryLoaderRow& RowOfKind(int kind)
{
    return GetDirectoryKindInfo(static_cast<DirectoryKind>(kind))->loaderRow;
}

const DirectoryKindInfo* DirectoryOfEditButton(UINT id)
{
    // HasLoaderRow is tested first, so a directory without a row in this window cannot match by
    // whatever its edit id holds.
    for (const DirectoryKindInfo& directory : Directories())
        if (directory.HasLoaderRow() && directory.loaderRow.edit == static_cast<int>(id))
            return &directory;
    return nullptr;
}

const wchar_t kCaptionDravlink[] = L"Dravlink";

// File-name, size and last-write changes.
const DWORD kWatchFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

}  // namespace

CDirsDlg::CDirsDlg(HFONT dialogFont, HWND parent) : CMapped(IDD_DIRS, parent), m_dialogFont(dialogFont) {}

const framework::CMessageMap<CDirsDlg>& CDirsDlg::GetMessageMap()
{
    using Map = framework::CMessageMap<CDirsDlg>;
    // Built on the first call and shared by later ones. The two Commands groups send many ids to
    // one handler, which receives the id and can tell the buttons apart.
    static const Map map{
        Map::Commands({IDC_DIRS_CHECK_OPERATIONS, IDC_DIRS_CHECK_EMPLOYEES, IDC_DIRS_CHECK_ADDRESSES,
                       IDC_DIRS_CHECK_WARES, IDC_DIRS_CHECK_WARES_SN, IDC_DIRS_CHECK_DOCUMENTS,
                       IDC_DIRS_CHECK_DOCUMENT_PLAN},
                      &CDirsDlg::OnDirectoryCheck),
        Map::Commands({IDC_DIRS_EDIT_OPERATIONS, IDC_DIRS_EDIT_EMPLOYEES, IDC_DIRS_EDIT_ADDRESSES,
                       IDC_DIRS_EDIT_WARES, IDC_DIRS_EDIT_WARES_SN, IDC_DIRS_EDIT_DOCUMENTS,
                       IDC_DIRS_EDIT_DOCUMENT_PLAN},
                      &CDirsDlg::OnEditDirectory),
        Map::Command(IDC_DIRS_SELECT_ALL, &CDirsDlg::OnSelectAll),
        Map::Command(IDC_DIRS_VIEW_JOURNAL, &CDirsDlg::OnViewJournal),
        Map::Command(IDC_DIRS_EXCHANGE_LOG, &CDirsDlg::OnExchangeLog),
        Map::Command(IDC_DIRS_CHECK_TERMINAL, &CDirsDlg::OnCheckTerminal),
        Map::Command(IDC_DIRS_FLEET, &CDirsDlg::OnFleet),
        Map::Command(IDC_DIRS_UPLOAD, &CDirsDlg::OnUpload),
        Map::Command(IDC_DIRS_DOWNLOAD_JOURNAL, &CDirsDlg::OnDownloadJournal),
        Map::Command(IDC_DIRS_CONFIG_OPEN, &CDirsDlg::OnOpenProject),
        Map::Command(IDC_DIRS_CONFIG_CREATE, &CDirsDlg::OnCreateProject),
        Map::Command(IDC_DIRS_CONFIG_EDITOR, &CDirsDlg::OnConfigurator),
        Map::Command(IDC_DIRS_CONFIG_PRINT, &CDirsDlg::OnPrint),
        Map::Command(IDC_DIRS_CONFIG_LOAD, &CDirsDlg::OnConfigurationLoad),
        Map::Command(IDC_DIRS_CONFIG_EXPORT, &CDirsDlg::OnExport),
        Map::SysCommand(IDM_ABOUTBOX, &CDirsDlg::OnAbout),
        Map::SysCommand(IDM_OPERATOR_GUIDE, &CDirsDlg::OnOperatorGuide),
        Map::Message(WM_DESTROY, &CDirsDlg::OnDestroy),
        Map::Command(IDC_DIRS_OVERWRITE_JOURNAL, &CDirsDlg::OnOverwriteJournal),
        Map::Command(IDCANCEL, &CDirsDlg::OnExit),
    };
    return map;
}

BOOL CDirsDlg::OnInitDialog()
{
    // The path stays blank if no project loads below, because ShowProjectPath runs only after a
    // successful load.
    SetDlgItemText(IDC_DIRS_PROJECT_PATH, L"");
    AddSystemMenuItems();

    // LoadIconW returns a shared icon, so nothing has to destroy m_icon.
    m_icon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_DRAVLINK));
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));

    // Enter neither closes the window nor presses a button.
    SendMessage(DM_SETDEFID, static_cast<WPARAM>(-1));

    // The plain label texts must be saved before RefreshRecordCounts replaces them. Each later
    // label is built from this base, not from the text on screen, which already carries the
    // previous result.
    for (const DirectoryKindInfo& directory : Directories())
        if (directory.HasLoaderRow())
            m_baseLabels[static_cast<int>(directory.kind)] = GetDlgItemText(directory.loaderRow.label);

    // The list has to be filled before SelectPort below searches it.
    FillPortList();

    const std::wstring port = settings::Read(settings::TextSetting::Port);
    const bool overwrite = settings::Read(settings::FlagSetting::OverwriteJournal);
    // BM_SETCHECK sends no click notification, so the handler is called by hand to copy the box
    // into m_overwriteJournal. It also writes the same value back to the setting.
    SendDlgItemMessage(IDC_DIRS_OVERWRITE_JOURNAL, BM_SETCHECK, overwrite ? BST_CHECKED : BST_UNCHECKED);
    OnOverwriteJournal();

    if (settings::Read(settings::FlagSetting::SetEdit)) {
        CWindow(GetDlgItem(IDC_DIRS_CONFIG_CREATE)).Enable();
        CWindow(GetDlgItem(IDC_DIRS_CONFIG_EDITOR)).Enable();
    }
    SelectPort(port);

    SetText(L"Программа обмена данными Dravlink (ver: " + CFileVersionInfo().GetVersionText() + L")");

    // A project given by SetStartProject wins over the one named in the settings.
    const std::wstring project = m_startProject.empty()
                                     ? settings::Read(settings::TextSetting::Config)
                                     : m_startProject;
    // The start project becomes the saved one only after it has loaded; a failed load leaves the
    // setting as it was. Paths are set before anything below reads them.
    if (LoadProject(project)) {
        if (!m_startProject.empty())
            settings::Write(settings::TextSetting::Config, project);
        SetProjectPaths(project);
        ShowProjectPath();
    }

    // Must follow SetProjectPaths, because the rows copy their file paths from Paths().
    // RefreshRecordCounts in turn needs the rows built here.
    BuildDirectoryStatus();

    // The target window is set before WatchDataFolder can start the notifier, so its first message
    // already has somewhere to go.
    m_notifier.SetNotifyTarget(m_hWnd, WM_DIRECTORY_FILES_CHANGED);
    RefreshRecordCounts();
    WatchDataFolder();
    return TRUE;
}

bool CDirsDlg::LoadConfigFileFMT()
{
    return LoadProject(settings::Read(settings::TextSetting::Config));
}

bool CDirsDlg::LoadProject(const std::wstring& path)
{
    // The leading :: picks the free function; without it the name would find the member of the
    // same name, which takes no arguments. The callback lets the loader close this dialog with a
    // code of its own.
    return ::LoadConfigFileFMT(m_project, [this](int code) { EndDialog(code); }, path);
}

// Left empty on purpose of the override: an IDOK command must not close the main window, which
// ends through OnExit.
void CDirsDlg::OnOK()
{
}

bool CDirsDlg::PreTranslateMessage(MSG* msg)
{
    // This message has no entry in the message map, so it is handled here. Returning true marks it
    // as consumed; the window test leaves messages for other windows alone.
    if (msg->message == WM_DIRECTORY_FILES_CHANGED && msg->hwnd == m_hWnd) {
        RefreshRecordCounts();
        return true;
    }
    // Enter presses no button, not even the focused one; an open port list still takes it.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
        return !SendDlgItemMessage(IDC_DIRS_PORT, CB_GETDROPPEDSTATE);
    return false;
}

void CDirsDlg::AddSystemMenuItems()
{
    // FALSE asks for this window's own copy of the system menu, which may be changed without
    // touching other windows.
    HMENU systemMenu = ::GetSystemMenu(m_hWnd, FALSE);
    if (!systemMenu)
        return;
    ::AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(systemMenu, MF_STRING, IDM_OPERATOR_GUIDE, kOperatorGuideMenuText);
    ::AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, L"О Dravlink");
}

void CDirsDlg::FillPortList()
{
    // The serial ports found on the machine come first, followed by the two fixed choices, so
    // those two are offered even when no serial port exists.
    for (const std::wstring& port : GetSerialPorts())
        SendDlgItemMessage(IDC_DIRS_PORT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(port.c_str()));
    for (const wchar_t* port : {kUsbPortText, kActiveSyncPortText})
        SendDlgItemMessage(IDC_DIRS_PORT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(port));
}

void CDirsDlg::SelectPort(const std::wstring& port)
{
    // The index -1 makes the search cover the whole list from its start, and the match must be of
    // the full string: COM1 does not find COM10.
    const LRESULT index =
        SendDlgItemMessage(IDC_DIRS_PORT, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(port.c_str()));
    // A saved port may be absent from today's list. With COM7 saved and only COM1 listed, the
    // search gives CB_ERR and COM7 is set as the control's text instead.
    if (index != CB_ERR)
        SendDlgItemMessage(IDC_DIRS_PORT, CB_SETCURSEL, index);
    else
        SetDlgItemText(IDC_DIRS_PORT, port);
}

void CDirsDlg::SavePort()
{
    // Saves the text shown, whether or not it is one of the list's entries, which is why
    // SelectPort has to cope with unlisted names.
    settings::Write(settings::TextSetting::Port, GetDlgItemText(IDC_DIRS_PORT));
}

void CDirsDlg::ShowProjectPath()
{
    SetDlgItemText(IDC_DIRS_PROJECT_PATH, Paths().projectPath);
}

// The watch follows the data folder; a thread that ended (no such folder) starts again.
void CDirsDlg::WatchDataFolder()
{
    // Called again after each project switch, since the data folder may be another one. The folder
    // is set first, so a thread started below begins with the current one.
    m_notifier.Watch(util::ToCodePage(Paths().dataFolder, CP_ACP), false, kWatchFilter);
    if (!m_notifier.IsRunning())
        m_notifier.Start();
}

void CDirsDlg::BuildDirectoryStatus()
{
    // The rows are rebuilt from nothing, so paths of the previous project do not linger after a
    // switch.
    m_statuses.clear();
    for (const DirectoryKindInfo& directory : Directories()) {
        if (!directory.HasLoaderRow())
            continue;
        DirectoryFileStatus status;
        status.kind = static_cast<int>(directory.kind);
        // directory.path is a pointer to a member: it names which field of Paths() holds this
        // directory's file.
        status.path = Paths().*directory.path;
        CountRecordsByLines(status);
        status.modifiedStamp = FileModificationStamp(status.path);
        m_statuses.push_back(status);
    }
}

void CDirsDlg::RefreshRecordCounts()
{
    // Files are recounted only when needed, but each row is painted on each call, so labels and
    // buttons also follow counts that OnEditDirectory put in directly.
    for (DirectoryFileStatus& status : m_statuses) {
        if (!status.path.empty()) {
            const std::int64_t stamp = FileModificationStamp(status.path);
            // A count of -1 is tried again on each refresh even if the stamp is the same. The
            // stamp is read before counting, so a write that lands during the count shows up as a
            // new stamp next time.
            if (stamp != status.modifiedStamp || status.recordCount == -1) {
                status.modifiedStamp = stamp;
                CountRecordsByLines(status);
            }
        }
        const DirectoryLoaderRow& row = RowOfKind(status.kind);
        SetDlgItemText(row.label, DirectoryLabel(m_baseLabels[status.kind], status));
        // Both 0 and -1 count as no records: the row can then not be ticked and its button offers
        // to create the directory.
        const bool hasRecords = status.recordCount > 0;
        CWindow check(GetDlgItem(row.check));
        check.Enable(hasRecords);
        // Disabling a box does not clear its tick, and TickedDirectories does not look at the
        // enabled state. Without this an emptied directory would stay in the upload selection.
        if (!hasRecords)
            check.SendMessage(BM_SETCHECK, BST_UNCHECKED);
        SetDlgItemText(row.edit, hasRecords ? L"Редакт." : L"Создать");
    }
    // Runs after the loop because a row that lost its records may just have lost its tick too.
    UpdateSelectionState();
}

// Works out the three-state value of the "select all" box. Disabled rows do not hold it back: with
// three enabled rows ticked and two disabled ones it is checked, with one of the three unticked it
// is indeterminate, and with no ticks it is unchecked.
int CDirsDlg::SelectAllStateFromRows() const
{
    bool anyTicked = false;
    bool anyEnabledUnticked = false;
    for (const DirectoryKindInfo& directory : Directories()) {
        if (!directory.HasLoaderRow())
            continue;
        CWindow check(GetDlgItem(directory.loaderRow.check));
        const bool ticked = check.SendMessage(BM_GETCHECK) == BST_CHECKED;
        anyTicked = anyTicked || ticked;
        anyEnabledUnticked = anyEnabledUnticked || (check.IsEnabled() && !ticked);
    }
    if (!anyTicked)
        return BST_UNCHECKED;
    return anyEnabledUnticked ? BST_INDETERMINATE : BST_CHECKED;
}

void CDirsDlg::UpdateSelectionState()
{
    // Any state other than unchecked means that at least one row is ticked, so this one value
    // serves the upload button as well.
    const int state = SelectAllStateFromRows();
    CWindow(GetDlgItem(IDC_DIRS_UPLOAD)).Enable(state != BST_UNCHECKED);
    SendDlgItemMessage(IDC_DIRS_SELECT_ALL, BM_SETCHECK, state);
}

// The editor's counts are those of its grid when it closed, saved or not.
void CDirsDlg::OnEditDirectory(UINT id)
{
    if (!HasCurrentProject())
        return;
    const DirectoryKindInfo* directory = DirectoryOfEditButton(id);
    if (!directory)
        return;
    CEditDirGridDlg editor(m_dialogFont, m_project, m_hWnd);
    // The kind must be set before DoModal, because the editor builds its model and columns from it
    // while opening.
    editor.SetKind(directory->kind);
    editor.DoModal();
    for (DirectoryFileStatus& status : m_statuses) {
        if (status.kind != static_cast<int>(directory->kind))
            continue;
        // Storing a fresh stamp with the grid's counts keeps RefreshRecordCounts from counting the
        // file again until the stamp changes, unless the count is -1.
        status.recordCount = editor.GetRowCount();
        status.fieldCount = editor.GetFieldCount();
        status.modifiedStamp = FileModificationStamp(status.path);
    }
    RefreshRecordCounts();
}

void CDirsDlg::OnViewJournal()
{
    if (!HasCurrentProject())
        return;
    CEditDirGridDlg viewer(m_dialogFont, m_project, m_hWnd);
    viewer.SetKind(DirectoryKind::Journal);
    viewer.DoModal();
}

CPendingUploadSet CDirsDlg::TickedDirectories() const
{
    CPendingUploadSet selection;
    for (const DirectoryKindInfo& directory : Directories())
        if (directory.HasLoaderRow() && SendDlgItemMessage(directory.loaderRow.check, BM_GETCHECK) == BST_CHECKED)
            selection.Set(directory.kind);
    return selection;
}

void CDirsDlg::OnExchangeLog()
{
    if (!HasCurrentProject())
        return;
    CExchangeLogDlg(Paths().dataFolder, m_hWnd).DoModal();
}

INT_PTR CDirsDlg::RunExchangeWindow(framework::CDialog& window, const ExchangeOutcome& outcome,
                                    const std::wstring& port, ExchangeKind kind)
{
    // OnExit looks at this counter. It is raised for as long as the modal exchange window is open,
    // during which the main window may still receive commands.
    ++m_exchangeWindows;
    const INT_PTR result = RunLoggedExchangeWindow(window, outcome, Paths().dataFolder, port, kind);
    --m_exchangeWindows;
    return result;
}

bool CDirsDlg::ExchangeRunning() const
{
    // The fleet is asked separately: OnFleet does not go through RunExchangeWindow, and m_fleet is
    // a member that outlives the fleet window.
    return m_exchangeWindows > 0 || m_fleet.Running();
}

void CDirsDlg::OnUpload()
{
    if (!HasCurrentProject())
        return;
    // The port is saved before the exchange, so the choice is kept even if the exchange fails.
    SavePort();
    const std::wstring port = GetDlgItemText(IDC_DIRS_PORT);
    CUploadingDirDlg upload(port, Paths());
    upload.SetSelection(TickedDirectories());
    // Two results get a message here, kNothingSelected and IDOK. Any other result returns without
    // one.
    const INT_PTR result = RunExchangeWindow(upload, upload.Outcome(), port, ExchangeKind::Directories);
    if (result == CUploadingDirDlg::kNothingSelected)
        framework::ShowMessageBox(nullptr, L"Выберите галочками справочники, которые необходимо загрузить!",
                                  L"Ошибка!", MB_OK | MB_ICONEXCLAMATION);
    else if (result == IDOK)
        framework::ShowMessageBox(nullptr, L"Справочники загружены успешно!", L"Сообщение",
                                  MB_OK | MB_ICONINFORMATION);
}

void CDirsDlg::OnDownloadJournal()
{
    if (!HasCurrentProject())
        return;
    SavePort();
    JournalDownloadSetup setup;
    setup.port = GetDlgItemText(IDC_DIRS_PORT);
    setup.journalPath = Paths().journalPath;
    // The project decides whether journal records carry ids; the overwrite choice comes from the
    // check box by way of m_overwriteJournal.
    setup.withIds = m_project.JournalCarriesIds();
    setup.overwrite = m_overwriteJournal;
    setup.archive = {Paths().dataFolder, settings::Read(settings::IntSetting::ArchiveDays), setup.port};
    CRecvJournalDlg download(setup);
    download.SetCaption(kCaptionDravlink);
    if (RunExchangeWindow(download, download.Outcome(), setup.port, ExchangeKind::Journal) == IDOK)
        framework::ShowMessageBox(nullptr, L"Журнал выгружен в " + setup.journalPath + L"!", kCaptionDravlink,
                                  MB_OK | MB_ICONINFORMATION);
}

void CDirsDlg::OnCheckTerminal()
{
    // No current project is asked for, unlike in the upload and the journal download: identifying
    // a terminal needs just the port.
    SavePort();
    const std::wstring port = GetDlgItemText(IDC_DIRS_PORT);
    CCheckTerminalDlg check(port, m_hWnd);
    if (RunExchangeWindow(check, check.Outcome(), port, ExchangeKind::Identification) == IDOK)
        framework::ShowMessageBox(nullptr, FormatTerminalIdentity(check.Identity(), DeviceIdLabel::DeviceId),
                                  L"Сведения о терминале", MB_OK | MB_ICONINFORMATION);
}

void CDirsDlg::OnFleet()
{
    if (!HasCurrentProject())
        return;
    FleetWindowSetup setup;
    setup.directories = TickedDirectories();
    setup.overwriteJournal = m_overwriteJournal;
    setup.journalWithIds = m_project.JournalCarriesIds();
    setup.files = Paths();
    setup.machinePorts = GetSerialPorts();
    setup.archiveDays = settings::Read(settings::IntSetting::ArchiveDays);
    // The day count is handed to the fleet as well as to the window, since m_fleet stays after the
    // window closes. This has to come before setup is moved from on the next line.
    m_fleet.SetArchiveDays(setup.archiveDays);
    CFleetDlg(m_fleet, std::move(setup), m_hWnd).DoModal();
}

void CDirsDlg::OnOpenProject()
{
    OpenConfigFile(m_project, m_hWnd);
    // Runs whatever the outcome of the file dialog; if the project did not change, the same paths
    // are simply read again.
    ShowCurrentProject();
}

void CDirsDlg::OnCreateProject()
{
    CreateConfigFile(m_project, m_hWnd);
    ShowCurrentProject();
}

// The path, the directory rows and the watched folder of the project now current.
void CDirsDlg::ShowCurrentProject()
{
    // The order matters: the rows are built from the new paths, then painted, then the watch
    // moves. Ticks are not reset, so a ticked directory stays ticked if the new project's file has
    // records too.
    ShowProjectPath();
    BuildDirectoryStatus();
    RefreshRecordCounts();
    WatchDataFolder();
}

// "Сохранить как" in the configurator may have moved the project and its data files.
void CDirsDlg::OnConfigurator()
{
    if (!HasCurrentProject())
        return;
    CKorvanetDlg(m_project, m_hWnd).DoModal();
    ShowCurrentProject();
}

void CDirsDlg::OnPrint()
{
    OnPrintConfiguration(m_project);
}

void CDirsDlg::OnConfigurationLoad()
{
    if (!HasCurrentProject())
        return;
    // The row is disabled when the operations directory has no records or cannot be read.
    if (!CWindow(GetDlgItem(IDC_DIRS_CHECK_OPERATIONS)).IsEnabled()) {
        framework::ShowMessageBox(nullptr,
                                  L"Нельзя загружать конфигурацию без справочника операций!\nСоздайте справочник операций!",
                                  L"Внимание", MB_OK | MB_ICONSTOP);
        return;
    }
    SavePort();
    CLoadConfigToTerminalDlg(m_project, GetDlgItemText(IDC_DIRS_PORT), m_hWnd).DoModal();
}

void CDirsDlg::OnExport()
{
    ExportConfiguration(m_project, m_hWnd);
}

void CDirsDlg::OnAbout()
{
    CAboutDlg(m_hWnd).DoModal();
}

void CDirsDlg::OnOperatorGuide()
{
    OpenOperatorGuide(Paths().programFolder);
}

LRESULT CDirsDlg::OnDestroy(WPARAM, LPARAM)
{
    // Stopped while the window handle still exists, because the notifier's messages are addressed
    // to it.
    m_notifier.Stop();
    return 0;
}

void CDirsDlg::OnDirectoryCheck(UINT)
{
    // The id is not needed: the state is worked out from all the rows, whichever box was clicked.
    UpdateSelectionState();
}

void CDirsDlg::OnSelectAll()
{
    // The box has already stepped its own state; the rule goes by what the rows showed.
    const int newState = SelectAllStateFromRows() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    SendDlgItemMessage(IDC_DIRS_SELECT_ALL, BM_SETCHECK, newState);
    for (const DirectoryKindInfo& directory : Directories()) {
        if (!directory.HasLoaderRow())
            continue;
        CWindow check(GetDlgItem(directory.loaderRow.check));
        // Rows without records are disabled and must not be ticked. With two of four enabled rows
        // ticked, the first click ticks all four and the next one clears them.
        if (check.IsEnabled())
            check.SendMessage(BM_SETCHECK, newState);
    }
    // The rows are asked again instead of using newState: if each row is disabled, newState is
    // BST_CHECKED although nothing is ticked, and the upload must stay off.
    CWindow(GetDlgItem(IDC_DIRS_UPLOAD)).Enable(SelectAllStateFromRows() != BST_UNCHECKED);
}

void CDirsDlg::OnOverwriteJournal()
{
    // Also called from OnInitDialog, so it may rely on nothing but the state of the box. The
    // downloads read the member, not the control.
    m_overwriteJournal = SendDlgItemMessage(IDC_DIRS_OVERWRITE_JOURNAL, BM_GETCHECK) == BST_CHECKED;
    settings::Write(settings::FlagSetting::OverwriteJournal, m_overwriteJournal);
}

// While an exchange runs the window cannot end (its modal loop waits under the exchange's
// window), so the operator is told instead of asked.
void CDirsDlg::OnExit()
{
    if (ExchangeRunning()) {
        framework::ShowMessageBox(nullptr, L"Идёт обмен с терминалом. Закройте программу, когда он закончится.",
                                  kCaptionDravlink, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (framework::ShowMessageBox(nullptr, L"Вы уверены, что хотите выйти из приложения?", kCaptionDravlink,
                                  MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!Paths().projectPath.empty())
        m_project.Close();
    // The port is read from its control, so it must be saved before the dialog ends.
    SavePort();
    EndDialog(IDCANCEL);
}
