#pragma once
#include "ConfigProject.h"
#include "framework/Dialog.h"
#include "framework/MessageMap.h"
#include "util/Handle.h"

// "Настройка меню терминала": which points the terminal's main menu shows, in which order.
// Works on the project's working copy; stores the menu on "Сохранить" after a change.
class CConfigMenuDlg : public framework::CMapped<CConfigMenuDlg, framework::CDialog> {
public:
    // font: the configurator's font, used by both lists; it stays the caller's.
    CConfigMenuDlg(CConfigProject& project, HFONT font, HWND parent = nullptr);

    static const framework::CMessageMap<CConfigMenuDlg>& GetMessageMap();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    HWND Available() const;
    HWND Menu() const;
    static int Selection(HWND list);
    bool LoadMenuLists();
    void AppendToMenu(int availableIndex);
    void AppendToAvailable(int menuIndex);
    void SwapWithMenuLine(int offset);

    void OnAdd();
    void OnAddAll();
    void OnRemove();
    void OnRemoveAll();
    void OnUp();
    void OnDown();
    void OnRename();

    CConfigProject& m_project;
    HFONT m_font;
    util::CGdiObject<HBITMAP> m_upPicture;
    util::CGdiObject<HBITMAP> m_downPicture;
    bool m_changed = false;
};

// "Меню терминала" of the configurator: the project check, then the dialog.
void OnConfigMenu(CConfigProject& project, HFONT font, HWND owner);
