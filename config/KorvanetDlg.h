#pragma once
#include "ConfigProject.h"
#include "ConfigProjectView.h"
#include "controls/DoubleBufferListCtrl.h"
#include "controls/DoubleBufferTreeCtrl.h"
#include "controls/UpDownButon4Tree.h"
#include "framework/Dialog.h"
#include "framework/MessageMap.h"
#include "util/Handle.h"

// The configurator window: the pages of the current project as a tree, the parameters of
// the selected page as a list edited in place, and the operation type commands. Every
// edit goes to the project's working copy at once.
class CKorvanetDlg : public framework::CMapped<CKorvanetDlg, framework::CDialog> {
public:
    explicit CKorvanetDlg(CConfigProject& project, HWND parent = nullptr);

    static const framework::CMessageMap<CKorvanetDlg>& GetMessageMap();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void InitControls();
    void InitList();
    void SetRowHeight(int height);
    HTREEITEM SelectedItem() const;
    // Rebuilds the tree and selects the type; the tree takes the focus.
    void ShowOperationType(const std::wstring& operTypeId);
    // Asks for the name of a new type; false when cancelled or when the name is taken or
    // reserved (after saying so).
    bool AskNewTypeName(const wchar_t* title, std::wstring& name);

    LRESULT OnTreeSelectionChanged(NMHDR* header);
    LRESULT OnTreeCustomDraw(NMHDR* header);
    LRESULT OnListClick(NMHDR* header);
    LRESULT OnNotify(WPARAM code, LPARAM row);

    void OnAddType();
    void OnCopyType();
    void OnDeleteType();
    void OnMoveUp();
    void OnMoveDown();
    void OnRestoreDefaults();
    void OnSave();
    void OnSaveAs();
    void OnClose();
    void OnTerminalMenu();
    void OnAbout();
    void OnOperatorGuide();

    CConfigProject& m_project;
    CConfigProjectView m_view;
    CDoubleBufferTreeCtrl m_tree;
    CDoubleBufferListCtrl m_list;
    CUpDownButon4Tree m_up;
    CUpDownButon4Tree m_down;
    HWND m_status = nullptr;
    util::CGdiObject<HFONT> m_font;
    util::CGdiObject<HBITMAP> m_pictures[3];
};
