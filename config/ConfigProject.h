#pragma once
#include "NodeTablePath.h"
#include "sqlite/SQLiteConnection.h"
#include "sqlite/SQLiteTable.h"

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// One page of the configurator's tree: the template row that made it and the operation
// type it belongs to ("NULL" for the global pages).
struct PageNode {
    std::wstring nodeTable;
    std::wstring description;
    std::wstring listTable;
    std::wstring operTypeName;
    std::wstring operTypeId;
};

// A configuration project: the template "KorvanetFMT.db", the project file (.kvc) and a
// temporary working copy of it that takes every edit until the project is saved.
class CConfigProject {
public:
    // Every connection loads the SQLite library of this name.
    explicit CConfigProject(const std::wstring& libraryName = L"sqlite_dll.dll");
    ~CConfigProject();
    CConfigProject(const CConfigProject&) = delete;
    CConfigProject& operator=(const CConfigProject&) = delete;

    bool IsLibraryLoaded() const;

    // Each returns false when the file it needs is missing; database failures raise
    // SQLite3::CSQLiteException. A failed open or create leaves no project open.
    bool OpenTemplate(const std::wstring& path);
    bool OpenProject(const std::wstring& path);
    bool CreateProject(const std::wstring& path);
    // Copies the working copy into the project file; a failure leaves the file as it was.
    bool Save();
    // Another program has written the project file since the working copy was made from it
    // or last saved into it.
    bool ProjectChangedOnDisk();
    // Saves into another project file, which becomes the project's file; on failure the
    // project stays with its previous file.
    bool SaveAs(const std::wstring& path);
    // Closes the project and deletes the working copy; unsaved edits are lost.
    void Close();

    bool IsModified() const { return m_modified; }
    void SetModified(bool modified = true) { m_modified = modified; }

    SQLite3::CSQLiteConnection& WorkConnection() { return m_work; }
    SQLite3::CSQLiteConnection& TemplateConnection() { return m_template; }
    SQLite3::CSQLiteConnection& ProjectConnection() { return m_project; }
    const std::wstring& ProjectPath() const { return m_projectPath; }
    const std::wstring& TemplatePath() const { return m_templatePath; }
    const std::wstring& WorkingCopyPath() const { return m_workingCopyPath; }

    // Lookups on the working copy.
    bool IsJournalUploadIdEnabled();
    // Adds every operation type name to the combo box and selects the last one equal to
    // selectedName, or the first entry.
    bool FillOperationTypeCombo(HWND combo, const std::wstring& selectedName);
    bool GetOperationTypeName(const std::wstring& operTypeId, std::wstring& name);
    bool GetOperationTypeId(const std::wstring& name, std::wstring& operTypeId);

    // Parameter values of one page ("NULL" as OperTypeID for the global pages).
    void InsertDefaultParams(const std::wstring& listTable, const std::wstring& operTypeId);
    // Adds the default of every parameter that the template has and the project lacks;
    // true (and the modified flag) when something was added.
    bool FillMissingParams(const std::wstring& listTable, const std::wstring& operTypeId);
    bool GetParamValue(const std::wstring& listTable, const std::wstring& paramId, const std::wstring& operTypeId,
                       std::wstring& value);

    // The configurator window's tree, list and editors. A database failure in one of these
    // is shown once (empty context) and makes it return false; the window stays usable.
    bool RefreshTree(HWND tree);
    bool BuildPageTree(HWND tree, HTREEITEM parent, const std::wstring& nodeTable, const std::wstring& operTypeName,
                       const std::wstring& operTypeId);
    void ShowNodeHelp(HWND pane, HTREEITEM item);
    bool FillParamList(HWND list, HTREEITEM item);
    // Opens the in-place editor of one parameter row over the list.
    bool BeginEditParam(HWND tree, HWND list, int row, HTREEITEM item, HFONT font, HWND helpPane);
    void FillChoiceCombo(HWND combo, const std::wstring& choiceTable, const std::wstring& storedValue);
    // Stores an editor's result for the row being edited: text, or a choice's position.
    bool CommitParamValue(const std::wstring& text);
    bool IsOperationTypeNode(HTREEITEM item) const;
    void SelectOperationType(HWND tree, const std::wstring& operTypeId);
    const PageNode* FindPage(HTREEITEM item) const;
    // Rebuilds the template's combosource_operations from an operations directory file.
    bool MakeTableComboSourceOperations(const std::wstring& operationsPath);

    // Operation type commands. Each runs in one transaction of the working copy: a failure
    // leaves it as it was before the command.
    enum NameCheck { NameCheckFailed = -1, NameFree = 0, NameTaken = 1, NameReserved = 2 };
    int CheckOperationTypeName(const std::wstring& name);
    bool AddOperationType(const std::wstring& name, std::wstring& newId);
    bool CopyOperationType(HWND tree, HTREEITEM item, const std::wstring& newName, std::wstring& newId);
    bool DeleteOperationType(HWND tree, HTREEITEM item);
    bool MoveOperationTypeUp(HWND tree, HTREEITEM item, std::wstring& operTypeId);
    bool MoveOperationTypeDown(HWND tree, HTREEITEM item, std::wstring& operTypeId);
    bool RestoreDefaults(HWND list, HTREEITEM item);

    // The terminal's main menu (ConfigMenu.cpp). Each shows a database failure once, with
    // empty context, and then returns false.
    // Fills the list boxes with the points missing from the menu (a separator first) and the
    // menu in its order; on failure both keep what they showed.
    bool LoadMenuLists(HWND available, HWND menu, bool clearFirst);
    // Stores the menu list as m_mainmenu in one transaction: a failure leaves it as it was.
    bool SaveMenu(HWND menu);
    bool GetChoiceName(int pointId, std::wstring& name);
    // Stores the points' names (point id, name) in one transaction, also in the menu's
    // lines of those points; adds a point's row when the project lacks it.
    bool SetChoiceNames(const std::vector<std::pair<int, std::wstring>>& names);

    // The configuration printout (ConfigPrintout.cpp), opened in Notepad when written. False
    // when the report file cannot be written; a database failure raises
    // SQLite3::CSQLiteException. Either way an earlier report at path stays whole.
    bool PrintConfiguration(const std::wstring& path);
    void PrintNodeTable(const std::wstring& nodeTable, const std::wstring& operTypeName,
                        const std::wstring& operTypeId, int depth);
    // Two spaces per depth level, the text whole however long, CR LF; in code page 1251.
    void WriteReportLine(const std::wstring& text, int depth);

private:
    class CTemplateCacheScope;

    // The row of the list being edited, while an in-place editor is open.
    struct EditContext {
        HWND tree = nullptr;
        HWND list = nullptr;
        int row = -1;
        HTREEITEM item = nullptr;
    };

    void InsertPageDefaults(const std::wstring& nodeTable, const std::wstring& operTypeId, CNodeTablePath& path);
    void BuildPages(HWND tree, HTREEITEM parent, const std::wstring& nodeTable, const std::wstring& operTypeName,
                    const std::wstring& operTypeId, CNodeTablePath& path);
    HTREEITEM AddPageItem(HWND tree, HTREEITEM parent, const std::wstring& label, const PageNode& page);
    bool MoveOperationType(HWND tree, HTREEITEM item, bool up, std::wstring& operTypeId);
    bool EditInTransaction(const std::function<bool()>& statements);
    std::wstring NewOperationTypeId();
    void AppendToDisplayOrder(const std::wstring& operTypeId);
    void SetOperationTypeName(const std::wstring& operTypeId, const std::wstring& name);
    bool OtherTypeHasName(const std::wstring& operTypeId, const std::wstring& name);
    void SetParamValue(const std::wstring& listTable, const std::wstring& paramId, const std::wstring& operTypeId,
                       const std::wstring& value);
    std::wstring LookUpChoiceName(const std::wstring& choiceTable, const std::wstring& storedValue);
    // A template table, read once per tree build while a build runs.
    SQLite3::CSQLiteTable TemplateTable(const std::wstring& table, size_t columns);
    void CreateWorkIndexes();
    void CreateProjectTables();
    void OpenProjectFile(const std::wstring& path);
    void ReturnToProjectFile(const std::wstring& path);
    std::wstring ProjectVersion();
    void RememberProjectVersion();

    SQLite3::CSQLiteConnection m_template;
    SQLite3::CSQLiteConnection m_project;
    SQLite3::CSQLiteConnection m_work;
    std::wstring m_templatePath;
    std::wstring m_projectPath;
    std::wstring m_workingCopyPath;
    std::wstring m_projectVersion;
    bool m_modified = false;
    std::map<HTREEITEM, PageNode> m_pages;
    EditContext m_edit;
    int m_templateCacheUsers = 0;
    std::map<std::wstring, SQLite3::CSQLiteTable> m_templateCache;

    std::string m_report;  // the printout until it is written whole
    CNodeTablePath m_reportPath;
};
