#pragma once
#include "ConfigProject.h"

#include <windows.h>

#include <commctrl.h>

#include <map>
#include <string>

// The configurator's tree of pages and list of parameters over a configuration project:
// fills them from the project, opens the in-place editors over the list and shows at once
// what an edit or an operation type command stored. A database failure is shown once
// (empty context) and makes a call return false; the window stays usable.
class CConfigProjectView {
public:
    explicit CConfigProjectView(CConfigProject& project);
    CConfigProjectView(const CConfigProjectView&) = delete;
    CConfigProjectView& operator=(const CConfigProjectView&) = delete;

    void Attach(HWND tree, HWND list);

    bool RefreshTree();
    void ShowNodeHelp(HWND pane, HTREEITEM item);
    bool FillParamList(HTREEITEM item);
    // Opens the in-place editor of one parameter row over the list.
    bool BeginEditParam(int row, HTREEITEM item, HFONT font, HWND helpPane);
    // Stores an editor's result for the row being edited (text, or a choice's position)
    // and shows it in the row, and in the tree when it renames an operation type.
    bool CommitParamValue(const std::wstring& text);
    bool IsOperationTypeNode(HTREEITEM item) const;
    void SelectOperationType(const std::wstring& operTypeId);
    const PageNode* FindPage(HTREEITEM item) const;

    // The operation type commands on the type of a tree item; each refuses, with a warning,
    // an item that is no operation type's own.
    bool CopyOperationType(HTREEITEM item, const std::wstring& newName, std::wstring& newId);
    // Asks first; the type's branch leaves the tree with it.
    bool DeleteOperationType(HTREEITEM item);
    bool MoveOperationTypeUp(HTREEITEM item, std::wstring& operTypeId);
    bool MoveOperationTypeDown(HTREEITEM item, std::wstring& operTypeId);
    bool RestoreDefaults(HTREEITEM item);

private:
    // The row of the list being edited, while an in-place editor is open.
    struct EditContext {
        int row = -1;
        HTREEITEM item = nullptr;
    };

    HTREEITEM AddPageItem(HTREEITEM parent, const std::wstring& label, const PageNode& page);
    bool MoveOperationType(HTREEITEM item, bool up, std::wstring& operTypeId);
    void FillChoiceCombo(HWND combo, const std::wstring& choiceTable, const std::wstring& storedValue);

    CConfigProject& m_project;
    HWND m_tree = nullptr;
    HWND m_list = nullptr;
    std::map<HTREEITEM, PageNode> m_pages;
    EditContext m_edit;
};
