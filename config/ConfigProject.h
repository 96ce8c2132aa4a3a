#pragma once
#include "NodeTablePath.h"
#include "sqlite/SQLiteConnection.h"
#include "sqlite/SQLiteTable.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace config {
struct MenuLine;
}

// One page of the configurator's tree: the template row that made it and the operation
// type it belongs to ("NULL" for the global pages).
struct PageNode {
    std::wstring nodeTable;
    std::wstring description;
    std::wstring listTable;
    std::wstring operTypeName;
    std::wstring operTypeId;

    // The page of an operation type itself, which holds its name.
    bool IsOperationType() const;
};

// One parameter row of a page's list in the template.
struct ParamRow {
    std::wstring name;
    std::wstring paramId;
    std::wstring type;
    std::wstring source;  // the choice table of a combobox
    std::wstring help;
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
    // Does the journal come with its records' identifiers ("031")? The one answer for every
    // caller: an option that cannot be read counts as off, its failure reported unless quiet.
    bool JournalCarriesIds(bool quiet = false);
    // The names of the operation types in the order of their rows.
    std::vector<std::wstring> OperationTypeNames();
    bool GetOperationTypeName(const std::wstring& operTypeId, std::wstring& name);
    bool GetOperationTypeId(const std::wstring& name, std::wstring& operTypeId);

    // Parameter values of one page ("NULL" as OperTypeID for the global pages).
    void InsertDefaultParams(const std::wstring& listTable, const std::wstring& operTypeId);
    // Adds the default of every parameter that the template has and the project lacks;
    // true (and the modified flag) when something was added.
    bool FillMissingParams(const std::wstring& listTable, const std::wstring& operTypeId);
    bool GetParamValue(const std::wstring& listTable, const std::wstring& paramId, const std::wstring& operTypeId,
                       std::wstring& value);

    // The pages and their parameters (PageTree.cpp). Database failures raise
    // SQLite3::CSQLiteException.
    // Takes each page in tree order with its name and depth (0 at the top); false when the
    // page was not taken, and then its pages below are left out.
    using PageSink = std::function<bool(const std::wstring& name, const PageNode& page, int depth)>;
    // One transaction for the whole walk, which adds the defaults that a newer template
    // has: a failure takes them back with the modified flag.
    void ReadPageTree(const PageSink& sink);
    // Takes each parameter's name and its value as the list shows it (a choice by its
    // name); no value when the project lacks it or the kind shows none.
    using ParamSink = std::function<void(const std::wstring& name, const std::optional<std::wstring>& shown)>;
    void ReadParamList(const std::wstring& listTable, const std::wstring& operTypeId, const ParamSink& sink);
    // The template row of a page's parameter at a list row; false when there is none.
    bool ReadParam(const std::wstring& listTable, int row, ParamRow& param);
    // The names of a choice table in its order, and the position of the stored value's
    // choice (the first when none has its id).
    std::vector<std::wstring> ReadChoices(const std::wstring& choiceTable, const std::wstring& storedValue,
                                          int& selected);
    // Stores an editor's result for a list row in one transaction: text, or a choice's
    // position. A new name of an operation type that another type has is refused.
    enum class StoreOutcome { Stored, NameTaken, Failed };
    struct StoredValue {
        bool renamesType = false;
        std::optional<std::wstring> shown;  // what the row's value cell shows now
    };
    StoreOutcome StoreParamValue(const std::wstring& listTable, const std::wstring& operTypeId, int row,
                                 const std::wstring& text, StoredValue& stored);
    // Rebuilds the template's combosource_operations from an operations directory file;
    // false when the file could not be read whole, damaged when a line lacks its fields.
    bool MakeTableComboSourceOperations(const std::wstring& operationsPath, bool& damaged);

    // Operation type commands. Each runs in one transaction of the working copy: a failure
    // leaves it as it was before the command, shown once with empty context.
    enum NameCheck { NameCheckFailed = -1, NameFree = 0, NameTaken = 1, NameReserved = 2 };
    int CheckOperationTypeName(const std::wstring& name);
    bool AddOperationType(const std::wstring& name, std::wstring& newId);
    bool CopyOperationType(const std::wstring& sourceId, const std::wstring& newName, std::wstring& newId);
    bool DeleteOperationType(const std::wstring& operTypeId);
    // Swaps the type with its neighbour in the display order; atEnd when it has none there.
    bool MoveOperationType(const std::wstring& operTypeId, bool up, bool& atEnd);
    bool RestoreDefaults(const std::wstring& listTable, const std::wstring& operTypeId);

    // The terminal's main menu (ConfigMenu.cpp). Each shows a database failure once, with
    // empty context, and then returns false.
    // The points missing from the menu (a separator first) and the menu in its order.
    bool ReadMenuLines(std::vector<config::MenuLine>& available, std::vector<config::MenuLine>& menu,
                       bool clearFirst);
    // Stores the menu as m_mainmenu in one transaction: a failure leaves it as it was.
    bool SaveMenu(const std::vector<config::MenuLine>& menu);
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

    void InsertPageDefaults(const std::wstring& nodeTable, const std::wstring& operTypeId, CNodeTablePath& path);
    void ReadPages(const PageSink& sink, const std::wstring& nodeTable, const std::wstring& operTypeName,
                   const std::wstring& operTypeId, int depth, CNodeTablePath& path);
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
    int m_templateCacheUsers = 0;
    std::map<std::wstring, SQLite3::CSQLiteTable> m_templateCache;

    std::string m_report;  // the printout until it is written whole
    CNodeTablePath m_reportPath;
};
