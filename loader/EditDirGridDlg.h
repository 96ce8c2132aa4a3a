#pragma once
#include "controls/CellEditOwner.h"
#include "framework/Dialog.h"
#include "framework/MessageMap.h"
#include "framework/SubclassedControl.h"
#include "loader/DirectoryGrid.h"
#include "util/Handle.h"

#include <optional>
#include <string>
#include <vector>

class CConfigProject;

// The directory grid editor: one directory file of the current project in a grid, edited
// in place; for the journal a read-only viewer that can delete the file. It binds the
// rules of CDirectoryGrid to a virtual list over its rows, and asks the operator.
class CEditDirGridDlg : public framework::CMapped<CEditDirGridDlg, framework::CDialog>, public ICellEditOwner {
public:
    CEditDirGridDlg(HFONT dialogFont, CConfigProject& project, HWND parent = nullptr);

    static const framework::CMessageMap<CEditDirGridDlg>& GetMessageMap();

    void SetKind(DirectoryKind kind);
    DirectoryKind GetKind() const { return m_kind; }
    // Read by the opener after the modal run: the grid's counts, saved or not.
    int GetRowCount() const { return m_model ? m_model->RowCount() : -1; }
    int GetFieldCount() const { return m_model ? m_model->FieldCount() : -1; }

    bool LoadDirectoryFile(const std::wstring& path, bool showMessages, char separator);
    // Saved: into the directory file, or under another name the operator chose; NotSaved: the
    // operator chose not to replace a file the editor could not read or another program
    // changed; the rows stay.
    using SaveOutcome = CDirectoryGrid::SaveOutcome;
    SaveOutcome SaveDirectoryFile();
    void BeginCellEdit(int row, int column);
    void EndCellEdit(const std::wstring& text, bool changed, bool advance) override;
    void UpdateButtons();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    bool IsJournal() const { return m_kind == DirectoryKind::Journal; }
    int DataColumns() const { return m_model->ColumnCount(); }
    // The list's columns for the model's columns it does not show yet.
    void ShowColumns();
    void ShowRows();
    void SelectRow(int row);
    int SelectedRow() const;
    void CommitOpenCell();
    bool ImportFile(const std::wstring& path, char separator);
    void SetButtonPicture(int id, int bitmap);
    OperationTypeLookup ProjectLookup(bool (CConfigProject::*lookup)(const std::wstring&, std::wstring&));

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
    DirectoryKind m_kind = DirectoryKind::Operations;
    std::optional<CDirectoryGrid> m_model;  // made when the window opens
    int m_shownColumns = 0;  // data columns 1, 2, ... of the list (column 0 is hidden)
    int m_editRow = -1;
    int m_editColumn = -1;
    std::vector<util::CGdiObject<HBITMAP>> m_pictures;
    int m_gridWidth = 0;
};
