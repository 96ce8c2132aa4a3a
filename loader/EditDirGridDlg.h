#pragma once
#include "controls/CellEditOwner.h"
#include "framework/Dialog.h"
#include "framework/MessageMap.h"
#include "framework/SubclassedControl.h"
#include "loader/DirectoryFile.h"
#include "loader/GridColumns.h"

#include <map>
#include <string>
#include <vector>

class CConfigProject;

// The directory grid editor: one directory file of the current project in a grid, edited
// in place; for the journal a read-only viewer that can delete the file. The grid is a
// virtual list over the rows of the directory file model.
class CEditDirGridDlg : public framework::CMapped<CEditDirGridDlg, framework::CDialog>, public ICellEditOwner {
public:
    CEditDirGridDlg(HFONT dialogFont, CConfigProject& project, HWND parent = nullptr);
    ~CEditDirGridDlg() override;

    static const framework::CMessageMap<CEditDirGridDlg>& GetMessageMap();

    void SetKind(DirectoryKind kind);
    DirectoryKind GetKind() const { return m_file.Kind(); }
    // Read by the opener after the modal run.
    int GetRowCount() const { return m_rowCount; }
    int GetFieldCount() const { return m_fieldCount; }

    bool LoadDirectoryFile(const std::wstring& path, bool showMessages, char separator);
    // Saved: into the directory file, or under another name the operator chose; NotSaved: the
    // operator chose not to overwrite a file another program changed; the rows stay.
    enum class SaveOutcome { Saved, Failed, NotSaved };
    SaveOutcome SaveDirectoryFile();
    void BeginCellEdit(int row, int column);
    void EndCellEdit(const std::wstring& text, bool changed, bool advance) override;
    void UpdateButtons();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    bool IsJournal() const { return m_file.Kind() == DirectoryKind::Journal; }
    int DataColumns() const { return static_cast<int>(m_columns.size()); }
    void AddColumn(const GridColumn& column, const std::wstring& heading);
    void AddSurplusColumns(int fields);
    void ShowRows();
    void SelectRow(int row);
    int SelectedRow() const;
    void CommitOpenCell();
    DirectoryReadResult ReadInto(const std::wstring& path, bool import, char separator);
    bool ImportFile(const std::wstring& path, char separator);
    bool FirstRowIsAHeader();
    void SetButtonPicture(int id, int bitmap);
    bool TypeNameOf(const std::wstring& id, std::wstring& name);
    bool TypeIdOf(const std::wstring& name, std::wstring& id);
    using LookupCache = std::map<std::wstring, std::pair<bool, std::wstring>>;
    bool CachedLookup(LookupCache& cache, const std::wstring& key, std::wstring& value,
                      bool (CConfigProject::*lookup)(const std::wstring&, std::wstring&));

    LRESULT OnGetDispInfo(NMHDR* header);
    LRESULT OnClick(NMHDR* header);
    void OnAdd();
    void OnDelete();
    LRESULT OnDeleteRow(WPARAM wParam, LPARAM lParam);
    void OnClear();
    void OnImport();

    HFONT m_dialogFont;
    CConfigProject& m_project;
    framework::CSubclassedControl m_grid;  // reflects the editors' notifications back to them
    CDirectoryFile m_file;
    std::vector<GridColumn> m_columns;  // data columns 1, 2, ... (column 0 is hidden)
    bool m_modified = false;
    bool m_fileUnread = false;  // the directory file is there but could not be read
    int m_rowCount = -1;
    int m_fieldCount = -1;
    int m_highestId = 0;
    int m_editRow = -1;
    int m_editColumn = -1;
    std::vector<HBITMAP> m_pictures;
    // Operation type lookups of one run, so that a large file asks the project once per type.
    LookupCache m_typeNames, m_typeIds;
    int m_gridWidth = 0;
};
