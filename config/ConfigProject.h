#pragma once
#include "sqlite/SQLiteConnection.h"

#include <windows.h>

#include <string>

// A configuration project: the template "KorvanetFMT.db", the project file (.kvc) and a
// temporary working copy of it that takes every edit until the project is saved.
class CNodeTablePath;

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
    // Saves into another project file, which becomes the project's file; on failure the
    // project stays with its previous file.
    bool SaveAs(const std::wstring& path);
    // Closes the project and deletes the working copy; unsaved edits are lost.
    void Close();

    bool IsModified() const { return m_modified; }
    void SetModified(bool modified = true) { m_modified = modified; }

    SQLite3::CSQLiteConnection& WorkConnection() { return m_work; }
    SQLite3::CSQLiteConnection& TemplateConnection() { return m_template; }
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

private:
    void InsertPageDefaults(const std::wstring& nodeTable, CNodeTablePath& path);
    void CreateProjectTables();
    void OpenProjectFile(const std::wstring& path);
    void ReturnToProjectFile(const std::wstring& path);

    SQLite3::CSQLiteConnection m_template;
    SQLite3::CSQLiteConnection m_project;
    SQLite3::CSQLiteConnection m_work;
    std::wstring m_templatePath;
    std::wstring m_projectPath;
    std::wstring m_workingCopyPath;
    bool m_modified = false;
};
