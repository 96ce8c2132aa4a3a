/*
 * Runs the configurator window by tying its tree, list, buttons and menus to the project and the
 * view over it. Selecting a page or clicking a row only posts WM_KORVANET_NOTIFY, and OnNotify
 * then refills the list or opens an editor. Adding, copying and moving a type end in
 * ShowOperationType, which rebuilds the tree and finds the type again by its id. InitControls has
 * to run before anything is filled, because it gives the view its two windows.
 */
#include "KorvanetDlg.h"

#include "ConfigMenuDlg.h"
#include "OperationChoices.h"
#include "OperationTypeTexts.h"
#include "ProjectCommands.h"
#include "settings/Paths.h"
#include "controls/StdInputDlg.h"
#include "framework/MessageBox.h"
#include "resource.h"
#include "util/AboutDlg.h"
#include "util/OperatorGuide.h"

namespace {

const wchar_t kWarning[] = L"Внимание!";
const wchar_t kError[] = L"Ошибка!";
const wchar_t kTitleSuffix[] = L" - Korvanet конфигуратор";

constexpr int kFontPoints = 10;
// Sizes in pixels at 96 DPI, grown with the screen's DPI like the font.
constexpr int kRowHeight = 19;
constexpr int kNameColumnWidth = 280;
constexpr int kValueColumnWidth = 261;

int ScreenDpi()
{
    const util::CWindowDC screen(nullptr);
    return ::GetDeviceCaps(screen.Get(), LOGPIXELSY);
}

// Scales a 96 DPI size to the screen: 280 stays 280 at 96 DPI and becomes 350 at 120 DPI.
int ScreenPixels(int pixelsAt96Dpi)
{
    return ::MulDiv(pixelsAt96Dpi, ScreenDpi(), 96);
}

// The buttons under the tree with their pictures; "вверх" and "вниз" draw their own.
struct PictureButton {
    int id;
    int bitmap;
};
// Row i uses m_pictures[i] of the dialog, which has three slots, so a fourth row also needs a
// larger array.
const PictureButton kPictureButtons[] = {
    {IDC_KORVANET_ADD, IDB_GRID_ADD},
    {IDC_KORVANET_COPY, IDB_KORVANET_COPY},
    {IDC_KORVANET_DELETE, IDB_GRID_DELETE},
};

int Say(const wchar_t* text, const wchar_t* caption, UINT flags)
{
    return framework::ShowMessageBox(nullptr, text, caption, flags);
}

}  // namespace

// The dialog and its view both keep a reference to the project, so the project must outlive the
// dialog.
CKorvanetDlg::CKorvanetDlg(CConfigProject& project, HWND parent) : CMapped(IDD_KORVANET, parent), m_project(project), m_view(project) {}

const framework::CMessageMap<CKorvanetDlg>& CKorvanetDlg::GetMessageMap()
{
    using Map = framework::CMessageMap<CKorvanetDlg>;
    // The map is built on the first call and shared by later ones. OnAbout is bound twice, to the
    // menu command and to the entry InitControls adds to the system menu.
    static const Map map{
        Map::Notify(IDC_KORVANET_TREE, TVN_SELCHANGEDW, &CKorvanetDlg::OnTreeSelectionChanged),
        Map::Notify(IDC_KORVANET_TREE, NM_CUSTOMDRAW, &CKorvanetDlg::OnTreeCustomDraw),
        Map::Notify(IDC_KORVANET_LIST, NM_CLICK, &CKorvanetDlg::OnListClick),
        Map::Message(WM_KORVANET_NOTIFY, &CKorvanetDlg::OnNotify),
        Map::Command(IDC_KORVANET_ADD, &CKorvanetDlg::OnAddType),
        Map::Command(IDC_KORVANET_COPY, &CKorvanetDlg::OnCopyType),
        Map::Command(IDC_KORVANET_DELETE, &CKorvanetDlg::OnDeleteType),
        Map::Command(IDC_KORVANET_UP, &CKorvanetDlg::OnMoveUp),
        Map::Command(IDC_KORVANET_DOWN, &CKorvanetDlg::OnMoveDown),
        Map::Command(IDC_KORVANET_DEFAULTS, &CKorvanetDlg::OnRestoreDefaults),
        Map::Command(ID_KORVANET_SAVE, &CKorvanetDlg::OnSave),
        Map::Command(ID_KORVANET_SAVE_AS, &CKorvanetDlg::OnSaveAs),
        Map::Command(ID_KORVANET_CLOSE, &CKorvanetDlg::OnClose),
        Map::Command(ID_KORVANET_TERMINAL_MENU, &CKorvanetDlg::OnTerminalMenu),
        Map::Command(ID_KORVANET_ABOUT, &CKorvanetDlg::OnAbout),
        Map::Command(ID_KORVANET_GUIDE, &CKorvanetDlg::OnOperatorGuide),
        Map::SysCommand(IDM_ABOUTBOX, &CKorvanetDlg::OnAbout),
    };
    return map;
}

BOOL CKorvanetDlg::OnInitDialog()
{
    InitControls();
    if (!m_project.IsLibraryLoaded()) {
        Say(L"SQLite: Неудачная инициализация библиотеки!\n\nПриложение будет закрыто!", kError,
             MB_OK | MB_ICONERROR);
        // Ending the dialog during initialization closes it before it is shown. The result 3
        // differs from the IDCANCEL that OnClose gives, so a caller can tell the two apart.
        EndDialog(3);
        return FALSE;
    }

    // A negative height asks for the character height rather than the cell height: 10 points give
    // -13 at 96 DPI and -20 at 144 DPI.
    const int height = -::MulDiv(kFontPoints, ScreenDpi(), 72);
    m_font.Reset(::CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma"));
    for (int id : {IDC_KORVANET_TREE, IDC_KORVANET_LIST, IDC_KORVANET_NODE_HELP, IDC_KORVANET_PARAM_HELP})
        SendDlgItemMessage(id, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), TRUE);

    m_view.RefreshTree();
    // With a zero mask the list takes exactly these extended styles, and any other set earlier is
    // cleared.
    m_list.SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                       LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE);
    SetText(Paths().projectPath + kTitleSuffix);
    config::LoadOperationChoices(m_project, Paths().operationsPath);
    return TRUE;
}

void CKorvanetDlg::InitControls()
{
    // FALSE returns this window's own copy of the system menu, so the added entry affects no other
    // window.
    HMENU systemMenu = ::GetSystemMenu(m_hWnd, FALSE);
    if (systemMenu) {
        ::AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
        ::AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, L"&О Korvanet...");
    }
    for (size_t i = 0; i < std::size(kPictureButtons); ++i) {
        m_pictures[i].Reset(static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr),
                                                              MAKEINTRESOURCEW(kPictureButtons[i].bitmap), IMAGE_BITMAP,
                                                              0, 0, LR_LOADMAP3DCOLORS)));
        // The button does not take ownership of the bitmap, so m_pictures has to keep it for as
        // long as the button shows it.
        SendDlgItemMessage(kPictureButtons[i].id, BM_SETIMAGE, IMAGE_BITMAP,
                           reinterpret_cast<LPARAM>(m_pictures[i].Get()));
    }
    m_up.Attach(m_hWnd, IDC_KORVANET_UP, CUpDownButon4Tree::Direction::Up);
    m_down.Attach(m_hWnd, IDC_KORVANET_DOWN, CUpDownButon4Tree::Direction::Down);

    m_status = ::CreateWindowExW(0, STATUSCLASSNAMEW, L" Готово", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_KORVANET_STATUS)),
                                 ::GetModuleHandleW(nullptr), nullptr);
    // A right edge of -1 stretches the single part to the end of the status bar.
    int stretching = -1;
    ::SendMessageW(m_status, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&stretching));
    ::SendMessageW(m_status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L" Готово"));

    m_tree.SubclassDlgItem(IDC_KORVANET_TREE, m_hWnd);
    m_list.SubclassDlgItem(IDC_KORVANET_LIST, m_hWnd);
    // The view receives window handles, so both controls must be bound to their windows before
    // this call.
    m_view.Attach(m_tree, m_list);
    InitList();
}

void CKorvanetDlg::InitList()
{
    const struct {
        const wchar_t* title;
        int width;
    } columns[] = {{L"Параметр", ScreenPixels(kNameColumnWidth)}, {L"Значение", ScreenPixels(kValueColumnWidth)}};
    for (int i = 0; i < 2; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        // The cast only satisfies the structure's type; inserting a column reads the title and
        // does not write to it.
        column.pszText = const_cast<wchar_t*>(columns[i].title);
        column.cx = columns[i].width;
        column.iSubItem = i;
        m_list.SendMessage(LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    m_list.SendMessage(LVM_DELETEALLITEMS);
    m_tree.SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    // Measuring the row height empties the list, so this belongs here, before any parameters are
    // filled in.
    SetRowHeight(ScreenPixels(kRowHeight));
}

// A list view's rows are as tall as its small images plus the list's own padding, which
// a row measured once tells. The list destroys its image lists itself.
void CKorvanetDlg::SetRowHeight(int height)
{
    const auto useImagesOf = [this](int imageHeight) {
        const LRESULT replaced = m_list.SendMessage(
            LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(::ImageList_Create(1, imageHeight, ILC_COLOR, 1, 0)));
        // Setting an image list hands back the previous one, which the control no longer owns.
        // Without this the list from the first pass would leak when the second replaces it.
        if (replaced)
            ::ImageList_Destroy(reinterpret_cast<HIMAGELIST>(replaced));
    };
    useImagesOf(height);
    LVITEMW probe{};
    m_list.SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&probe));
    RECT row{};
    // LVM_GETITEMRECT reads the wanted part of the row from the left field before overwriting the
    // rectangle.
    row.left = LVIR_BOUNDS;
    m_list.SendMessage(LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    m_list.SendMessage(LVM_DELETEALLITEMS);
    // If a 19 pixel image gives a 21 pixel row, the padding is 2 and the second pass uses 17 pixel
    // images to bring the row back to 19.
    const int padding = row.bottom - row.top - height;
    // Padding as large as the height would leave an image height of zero or less, so the first
    // images are kept then.
    if (padding > 0 && padding < height)
        useImagesOf(height - padding);
}

HTREEITEM CKorvanetDlg::SelectedItem() const
{
    // The result is null when no item is selected, and callers pass it on to the view as it is.
    return reinterpret_cast<HTREEITEM>(m_tree.SendMessage(TVM_GETNEXTITEM, TVGN_CARET));
}

// Enter arrives here as IDOK; the empty body keeps it from closing the window.
void CKorvanetDlg::OnOK()
{
}

void CKorvanetDlg::OnCancel()
{
    // Escape and the title bar's close button arrive as IDCANCEL, so they go through the same
    // questions as the menu command.
    OnClose();
}

LRESULT CKorvanetDlg::OnTreeSelectionChanged(NMHDR*)
{
    // Posting lets the tree finish changing its selection first. OnNotify reads the selection
    // afresh, so after several quick changes each message fills the list for the page current by
    // then.
    PostMessage(WM_KORVANET_NOTIFY, KORVANET_NOTIFY_PAGE_CHANGED);
    return 0;
}

// The selected page keeps the highlight colours when the focus is elsewhere.
LRESULT CKorvanetDlg::OnTreeCustomDraw(NMHDR* header)
{
    auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(header);
    // The tree sends item stages only if asked for them here; without this answer the branch below
    // would not be reached.
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT)
        return CDRF_NOTIFYITEMDRAW;
    if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT &&
        reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec) == SelectedItem()) {
        draw->clrText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
        draw->clrTextBk = ::GetSysColor(COLOR_HIGHLIGHT);
    }
    return CDRF_DODEFAULT;
}

LRESULT CKorvanetDlg::OnListClick(NMHDR* header)
{
    const auto* click = reinterpret_cast<NMITEMACTIVATE*>(header);
    // A click outside the rows reports item -1 and is ignored. The editor is opened from a posted
    // message, after the list has finished handling the click.
    if (click->iItem >= 0)
        PostMessage(WM_KORVANET_NOTIFY, KORVANET_NOTIFY_ROW_CLICKED, click->iItem);
    return 0;
}

LRESULT CKorvanetDlg::OnNotify(WPARAM code, LPARAM row)
{
    // The item is the one selected now, not when the message was posted; the row matters only for
    // a click.
    const HTREEITEM item = SelectedItem();
    if (code == KORVANET_NOTIFY_PAGE_CHANGED) {
        m_view.ShowNodeHelp(GetDlgItem(IDC_KORVANET_NODE_HELP), item);
        m_view.FillParamList(item);
        // The parameter help described a row of the previous page, so it is cleared along with the
        // refill.
        SetDlgItemText(IDC_KORVANET_PARAM_HELP, L"");
    } else if (code == KORVANET_NOTIFY_ROW_CLICKED) {
        m_view.BeginEditParam(static_cast<int>(row), item, m_font.Get(), GetDlgItem(IDC_KORVANET_PARAM_HELP));
    }
    return 0;
}

void CKorvanetDlg::ShowOperationType(const std::wstring& operTypeId)
{
    m_view.RefreshTree();
    m_view.SelectOperationType(operTypeId);
    ::SetFocus(m_tree);
}

bool CKorvanetDlg::AskNewTypeName(const wchar_t* title, std::wstring& name)
{
    CStdInputDlg input(title, L"Введите название:", m_hWnd);
    if (input.DoModal() != IDOK)
        return false;
    // The name is overwritten even if it is then refused, so callers may use it only after a true
    // result.
    name = input.GetResult();
    switch (m_project.CheckOperationTypeName(name)) {
    case CConfigProject::NameFree:
        return true;
    case CConfigProject::NameTaken:
        Say(config::kTypeNameTaken, kError, MB_OK | MB_ICONEXCLAMATION);
        return false;
    case CConfigProject::NameReserved:
        Say(L"Зарезервированное имя!", kError, MB_OK | MB_ICONEXCLAMATION);
        return false;
    default:
        return false;
    }
}

void CKorvanetDlg::OnAddType()
{
    std::wstring name;
    std::wstring id;
    // The order matters: a missing project, a cancelled or refused name, or a failed insertion
    // each stops the chain, and the id is used only once the type has been added.
    if (HasCurrentProject() && AskNewTypeName(L"Новый тип операции", name) && m_project.AddOperationType(name, id))
        ShowOperationType(id);
}

void CKorvanetDlg::OnCopyType()
{
    if (!HasCurrentProject())
        return;
    const HTREEITEM item = SelectedItem();
    // Checked before the name is asked for, so the operator does not type one for an item that
    // cannot be copied.
    if (!m_view.IsOperationTypeNode(item)) {
        Say(config::kSelectTypeToCopy, kWarning, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    std::wstring name;
    std::wstring id;
    if (AskNewTypeName(L"Новый тип операции (копирование)", name) &&
        m_view.CopyOperationType(item, name, id))
        ShowOperationType(id);
}

void CKorvanetDlg::OnDeleteType()
{
    // The view asks for confirmation and takes the branch out of the tree, so no rebuild follows
    // here.
    if (HasCurrentProject())
        m_view.DeleteOperationType(SelectedItem());
}

void CKorvanetDlg::OnMoveUp()
{
    std::wstring id;
    // The view fills in the id of the moved type, by which it is selected again after the rebuild;
    // a refused move leaves the tree as it is.
    if (HasCurrentProject() && m_view.MoveOperationTypeUp(SelectedItem(), id))
        ShowOperationType(id);
}

void CKorvanetDlg::OnMoveDown()
{
    std::wstring id;
    if (HasCurrentProject() && m_view.MoveOperationTypeDown(SelectedItem(), id))
        ShowOperationType(id);
}

void CKorvanetDlg::OnRestoreDefaults()
{
    if (!HasCurrentProject())
        return;
    if (Say(L"Вы действительно хотите восстановить дефолтные значения только на этой странице?", kWarning,
             MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Reuses the page change message to reload the help and the list, so the restored values
    // appear without a new selection.
    if (m_view.RestoreDefaults(SelectedItem()))
        PostMessage(WM_KORVANET_NOTIFY, KORVANET_NOTIFY_PAGE_CHANGED);
}

void CKorvanetDlg::OnSave()
{
    // The result is not needed here because the window stays open either way; OnClose does check
    // it.
    OnSaveProject(m_project, m_hWnd);
}

void CKorvanetDlg::OnSaveAs()
{
    OnSaveAsProject(m_project, m_hWnd);
}

void CKorvanetDlg::OnClose()
{
    if (Say(L"Вы уверены, что хотите выйти из настройки конфигурации?", kWarning, MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return;
    // The second question appears only for a project that has a path and unsaved changes.
    // Answering no closes the window without saving.
    if (!Paths().projectPath.empty() && m_project.IsModified() &&
        Say(L"В конфигурации были сделаны изменения. Сохранить их?", kWarning, MB_YESNO | MB_ICONEXCLAMATION) ==
            IDYES) {
        // A failure has been shown, or the operator chose not to save: closing now would
        // drop the changes with the working copy.
        if (!OnSaveProject(m_project, m_hWnd))
            return;
    }
    EndDialog(IDCANCEL);
}

void CKorvanetDlg::OnTerminalMenu()
{
    OnConfigMenu(m_project, m_font.Get(), m_hWnd);
}

void CKorvanetDlg::OnAbout()
{
    CAboutDlg(m_hWnd).DoModal();
}

void CKorvanetDlg::OnOperatorGuide()
{
    OpenOperatorGuide(Paths().programFolder);
}
