/*
 * Lets the user compose the terminal's main menu by moving lines between a list of available
 * points and the menu list. The two list boxes hold the working state: LoadMenuLists fills them
 * from the project, the buttons edit them, and SaveMenu receives whatever the menu list shows. The
 * add, remove and move buttons set m_changed, and OnOK stores the menu only when it is set.
 * Renaming stores the menu earlier, because the names are edited in the database by a second
 * dialog.
 */
#include "ConfigMenuDlg.h"

#include "ConfigMenuAlliasesDlg.h"
#include "MenuListBox.h"
#include "ProjectCommands.h"
#include "framework/MessageBox.h"
#include "resource.h"

using config::MenuLine;

namespace {

// The bitmap is loaded without LR_SHARED, so the caller owns it and has to delete it.
HBITMAP LoadButtonPicture(int id)
{
    // The picture's grey background takes the colour of the button face.
    return static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0,
                                             LR_LOADMAP3DCOLORS));
}

void Select(HWND list, int index)
{
    ::SendMessageW(list, LB_SETCURSEL, index, 0);
}

}  // namespace

CConfigMenuDlg::CConfigMenuDlg(CConfigProject& project, HFONT font, HWND parent)
    : CMapped(IDD_CONFIG_MENU, parent), m_project(project), m_font(font)
{
}

const framework::CMessageMap<CConfigMenuDlg>& CConfigMenuDlg::GetMessageMap()
{
    using Map = framework::CMessageMap<CConfigMenuDlg>;
    static const Map map{
        Map::Command(IDC_CONFIG_MENU_ADD, &CConfigMenuDlg::OnAdd),
        Map::Command(IDC_CONFIG_MENU_ADD_ALL, &CConfigMenuDlg::OnAddAll),
        Map::Command(IDC_CONFIG_MENU_REMOVE, &CConfigMenuDlg::OnRemove),
        Map::Command(IDC_CONFIG_MENU_REMOVE_ALL, &CConfigMenuDlg::OnRemoveAll),
        Map::Command(IDC_CONFIG_MENU_UP, &CConfigMenuDlg::OnUp),
        Map::Command(IDC_CONFIG_MENU_DOWN, &CConfigMenuDlg::OnDown),
        Map::Command(IDC_CONFIG_MENU_RENAME, &CConfigMenuDlg::OnRename),
    };
    return map;
}

HWND CConfigMenuDlg::Available() const
{
    return GetDlgItem(IDC_CONFIG_MENU_AVAILABLE);
}

HWND CConfigMenuDlg::Menu() const
{
    return GetDlgItem(IDC_CONFIG_MENU_MENU);
}

int CConfigMenuDlg::Selection(HWND list)
{
    // Without a selection the list box answers LB_ERR, which is -1; the callers therefore test for
    // a negative index.
    return static_cast<int>(::SendMessageW(list, LB_GETCURSEL, 0, 0));
}

// On a database failure both lists keep what they showed.
bool CConfigMenuDlg::LoadMenuLists()
{
    std::vector<MenuLine> available;
    std::vector<MenuLine> menu;
    // The false keeps the rows of m_mainmenu; true would delete them before reading and the menu
    // would come back empty.
    if (!m_project.ReadMenuLines(available, menu, false))
        return false;
    config::SetMenuLines(Available(), available);
    config::SetMenuLines(Menu(), menu);
    return true;
}

BOOL CConfigMenuDlg::OnInitDialog()
{
    // A button does not take over the picture set with BM_SETIMAGE, so the bitmaps are kept in
    // members while the buttons show them.
    m_upPicture.Reset(LoadButtonPicture(IDB_ARROW_UP));
    m_downPicture.Reset(LoadButtonPicture(IDB_ARROW_DOWN));
    SendDlgItemMessage(IDC_CONFIG_MENU_UP, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_upPicture.Get()));
    SendDlgItemMessage(IDC_CONFIG_MENU_DOWN, BM_SETIMAGE, IMAGE_BITMAP,
                       reinterpret_cast<LPARAM>(m_downPicture.Get()));
    for (HWND list : {Available(), Menu()})
        ::SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
    // Without its lists the dialog could only store a menu that lost the project's points.
    if (!LoadMenuLists())
        EndDialog(IDCANCEL);
    return TRUE;
}

void CConfigMenuDlg::AppendToMenu(int availableIndex)
{
    // The line is copied out before the deletion, after which the same index would name the
    // following line.
    const MenuLine line = config::GetMenuLine(Available(), availableIndex);
    config::InsertMenuLine(Menu(), line);
    // The separator stays available: a menu may have any number of them.
    if (!line.IsSeparator())
        ::SendMessageW(Available(), LB_DELETESTRING, availableIndex, 0);
}

void CConfigMenuDlg::AppendToAvailable(int menuIndex)
{
    const MenuLine line = config::GetMenuLine(Menu(), menuIndex);
    ::SendMessageW(Menu(), LB_DELETESTRING, menuIndex, 0);
    // A separator is simply dropped here, since the available list still has its own.
    if (!line.IsSeparator())
        config::InsertMenuLine(Available(), line);
}

void CConfigMenuDlg::OnAdd()
{
    const int selected = Selection(Available());
    if (selected < 0)
        return;
    AppendToMenu(selected);
    m_changed = true;
}

void CConfigMenuDlg::OnAddAll()
{
    // The available separator is copied along with the points: with the separator and points 1 and
    // 4 available, the menu gains three lines.
    for (const MenuLine& line : config::GetMenuLines(Available()))
        config::InsertMenuLine(Menu(), line);
    config::SetMenuLines(Available(), {{config::kSeparatorText, config::kSeparatorPoint}});
    m_changed = true;
}

void CConfigMenuDlg::OnRemove()
{
    const int selected = Selection(Menu());
    if (selected < 0)
        return;
    AppendToAvailable(selected);
    m_changed = true;
}

void CConfigMenuDlg::OnRemoveAll()
{
    while (config::MenuLineCount(Menu()) > 0)
        AppendToAvailable(0);
    m_changed = true;
}

void CConfigMenuDlg::OnUp()
{
    SwapWithMenuLine(-1);
}

void CConfigMenuDlg::OnDown()
{
    SwapWithMenuLine(+1);
}

// Swaps the selected menu line with its neighbour above (-1) or below (+1).
void CConfigMenuDlg::SwapWithMenuLine(int offset)
{
    const int selected = Selection(Menu());
    const int target = selected + offset;
    if (selected < 0 || target < 0 || target >= config::MenuLineCount(Menu()))
        return;
    const MenuLine line = config::GetMenuLine(Menu(), selected);
    ::SendMessageW(Menu(), LB_DELETESTRING, selected, 0);
    // The target index holds in both directions although the line has already been taken out. In
    // A, B, C with B selected, A, C remains; inserting at 2 gives A, C, B, and at 0 gives B, A, C.
    // Selecting the new place lets repeated clicks carry the same line further.
    Select(Menu(), config::InsertMenuLine(Menu(), line, target));
    m_changed = true;
}

void CConfigMenuDlg::OnRename()
{
    if (framework::ShowMessageBox(nullptr,
                                  L"Для редактирования имен нужно подтвердить составленное меню.\n"
                                  L"Сохранить новое меню?",
                                  L"Внимание!", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // Stored before the names are edited, because the reload below reads m_mainmenu and would
    // otherwise discard unsaved moves. The menu stays stored even when the names dialog or this
    // one is cancelled afterwards.
    if (!m_project.SaveMenu(config::GetMenuLines(Menu())))
        return;
    if (CConfigMenuAlliasesDlg(m_project, m_hWnd).DoModal() != IDOK)
        return;
    // Both lists show the new names, and so does m_mainmenu.
    if (LoadMenuLists())
        m_project.SaveMenu(config::GetMenuLines(Menu()));
}

void CConfigMenuDlg::OnOK()
{
    // A menu that could not be stored stays on screen, to be stored again or given up.
    if (m_changed && !m_project.SaveMenu(config::GetMenuLines(Menu())))
        return;
    EndDialog(IDOK);
}

void OnConfigMenu(CConfigProject& project, HFONT font, HWND owner)
{
    // The dialog reads and writes the current project's menu, so without a project the command
    // does nothing.
    if (HasCurrentProject())
        CConfigMenuDlg(project, font, owner).DoModal();
}
