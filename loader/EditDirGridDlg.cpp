/*
 * Shows one directory file in a grid and lets the operator edit, import and save it; the journal
 * can be viewed and deleted but not edited. SetKind comes before DoModal, since OnInitDialog
 * builds m_model, the columns and the file path from the kind. m_model owns the rows, and the list
 * asks OnGetDispInfo for each text it paints, so a change in the number of rows must be followed
 * by ShowRows. A click opens a small control over the cell through BeginCellEdit, and its text
 * comes back through EndCellEdit. Saving and importing are done by the model, which puts its
 * questions through callbacks given here.
 */
#include "EditDirGridDlg.h"

#include "settings/Paths.h"
#include "config/ConfigProject.h"
#include "config/FileDialog.h"
#include "config/OperationTypeCombo.h"
#include "controls/DravlinkListChildCombo.h"
#include "controls/DravlinkListChildEdit.h"
#include "framework/MessageBox.h"
#include "loader/GridColumns.h"
#include "resource.h"
#include "sqlite/SQLiteException.h"

#include <commctrl.h>

#include <cwchar>

namespace {

const wchar_t kCaption[] = L"Dravlink";
const wchar_t kDamagedFile[] = L"Ошибка!\nФайл поврежден или содержит неправильные данные!";

// Why an import attempt failed, with the line of the file it refers to.
std::wstring RefusalText(const ReadRefusal& refusal)
{
    // Used by the reasons that blame a particular line. A read error names the last line reached
    // instead, so it builds its own text.
    const std::wstring line = L"Строка " + std::to_wstring(refusal.line) + L": ";
    switch (refusal.reason) {
    case ReadRefusal::Reason::TooFewFields: return line + L"меньше трёх полей.";
    case ReadRefusal::Reason::OpenQuote:
        return line + L"кавычка не закрыта до конца строки (перевод строки внутри кавычек справочник хранить не может).";
    case ReadRefusal::Reason::Unwritable:
        return line + L"поле содержит ';' или перевод строки, которых справочник хранить не может.";
    case ReadRefusal::Reason::ReadError:
        return L"Файл не удалось прочитать после строки " + std::to_wstring(refusal.line) + L".";
    case ReadRefusal::Reason::None: break;
    }
    // Reason::None ends here too, so the text makes sense only after an import that failed.
    return L"Файл не удалось открыть.";
}

// Asked before a save replaces a directory file that the editor could not read: the grid
// does not show what the file holds.
std::wstring UnreadFileQuestion(const std::wstring& path)
{
    return L"Файл справочника не удалось прочитать, поэтому таблица показывает не его данные:\n" + path +
           L"\n\nЕсли сохранить, файл будет заменён таблицей редактора, и всё, что в нём было, пропадёт.\n"
           L"Заменить файл?";
}

int Ask(const wchar_t* text, const wchar_t* caption, UINT flags)
{
    return framework::ShowMessageBox(nullptr, text, caption, flags);
}

// Asked before a save overwrites a directory file that another program has written since
// the editor read it.
std::wstring ChangedFileQuestion(const std::wstring& path)
{
    return L"Файл справочника был изменен другой программой после того, как он был открыт в редакторе:\n" + path +
           L"\n\nДа - записать ваши данные поверх него (изменения другой программы будут потеряны).\n"
           L"Нет - сохранить ваши данные в другой файл.\n"
           L"Отмена - не сохранять; ваши данные остаются в редакторе.";
}

std::wstring ChooseOtherFile(HWND owner, const std::wstring& path)
{
    config::FileDialogRequest request;
    request.save = true;
    request.owner = owner;
    request.title = L"Сохранение справочника...";
    request.filter = L"Все файлы (*.*)|*.*||";
    request.initialPath = path;
    request.overwritePrompt = true;
    // Room for long paths, well above the classic Windows limit of 260 characters.
    request.pathCharacters = 2048;
    const config::FileDialogResult chosen = config::ShowFileDialog(request);
    // An empty string stands for "no file chosen", the same value SaveDirectoryFile returns when
    // the operator cancels.
    return chosen.outcome == config::FileDialogResult::Outcome::Chosen ? chosen.path : std::wstring();
}

void Tell(const wchar_t* text, UINT icon)
{
    framework::ShowMessageBox(nullptr, text, kCaption, MB_OK | icon);
}

}  // namespace

CEditDirGridDlg::CEditDirGridDlg(HFONT dialogFont, CConfigProject& project, HWND parent)
    : CMapped(IDD_EDIT_DIR_GRID, parent), m_dialogFont(dialogFont), m_project(project)
{
}

const framework::CMessageMap<CEditDirGridDlg>& CEditDirGridDlg::GetMessageMap()
{
    using Map = framework::CMessageMap<CEditDirGridDlg>;
    static const Map map{
        Map::Notify(IDC_GRID_LIST, LVN_GETDISPINFOW, &CEditDirGridDlg::OnGetDispInfo),
        Map::Notify(IDC_GRID_LIST, NM_CLICK, &CEditDirGridDlg::OnClick),
        Map::Command(IDC_GRID_ADD, &CEditDirGridDlg::OnAdd),
        Map::Command(IDC_GRID_DELETE, &CEditDirGridDlg::OnDelete),
        Map::Message(WM_GRID_DELETE_ROW, &CEditDirGridDlg::OnDeleteRow),
        Map::Command(IDC_GRID_CLEAR, &CEditDirGridDlg::OnClear),
        Map::Command(IDC_GRID_IMPORT, &CEditDirGridDlg::OnImport),
    };
    return map;
}

void CEditDirGridDlg::SetKind(DirectoryKind kind)
{
    // Only remembers the kind. It takes effect in OnInitDialog, so a call made while the window is
    // open would not rebuild the model.
    m_kind = kind;
}

// A database failure has shown its own message; the model's read or save then fails.
OperationTypeLookup CEditDirGridDlg::ProjectLookup(bool (CConfigProject::*lookup)(const std::wstring&, std::wstring&))
{
    // The member pointer selects which lookup runs, so one wrapper serves both directions. The
    // lambda keeps a pointer to this dialog; it is stored in m_model, a member, and so does not
    // outlive it.
    return [this, lookup](const std::wstring& key, std::wstring& value) {
        try {
            return (m_project.*lookup)(key, value);
        } catch (const SQLite3::CSQLiteException& e) {
            e.Report(L"");
            // The database exception is turned into the model's own type, so a failed lookup is
            // not mistaken for a key that was not found.
            throw CDirectoryGrid::LookupFailure();
        }
    };
}

BOOL CEditDirGridDlg::OnInitDialog()
{
    // Must come first: the size, styles, columns and rows below all go through m_grid.
    m_grid.SubclassDlgItem(IDC_GRID_LIST, m_hWnd);
    RECT client{};
    ::GetClientRect(m_grid, &client);
    const int gridWidth = client.right;

    DWORD styles = LVS_EX_GRIDLINES | LVS_EX_ONECLICKACTIVATE | LVS_EX_DOUBLEBUFFER;
    // The journal goes without full-row selection, as none of its rows can be edited or deleted
    // here.
    if (!IsJournal())
        styles |= LVS_EX_FULLROWSELECT;
    ListView_SetExtendedListViewStyle(m_grid, styles);

    const bool journalId = IsJournal() && m_project.JournalCarriesIds();
    if (IsJournal()) {
        // With import and OK disabled, nothing typed or imported can reach the journal file;
        // deleting it through OnClear is still possible.
        CWindow(GetDlgItem(IDC_GRID_IMPORT)).Enable(false);
        CWindow(GetDlgItem(IDOK)).Enable(false);
    }
    // Two lookups are passed, one from type id to name and one from name to id. The model has to
    // exist before ShowColumns asks it for headings.
    m_model.emplace(m_kind, journalId,
                    CDirectoryGrid::TypeLookups{ProjectLookup(&CConfigProject::GetOperationTypeName),
                                                ProjectLookup(&CConfigProject::GetOperationTypeId)});
    const DirectoryKindInfo* info = GetDirectoryKindInfo(m_kind);
    SetText(info ? info->editorTitle : L"");

    // Column 0 is hidden: a report list cannot right-align its first column.
    LVCOLUMNW hidden{};
    // The structure is zeroed, so the width set here is 0. From now on field n of the model is
    // column n + 1 of the list: field 0 is shown in column 1.
    hidden.mask = LVCF_WIDTH;
    ListView_InsertColumn(m_grid, 0, &hidden);
    m_gridWidth = gridWidth;
    m_shownColumns = 0;
    ShowColumns();

    // An unknown kind gives an empty path here, just as it gives an empty title above.
    LoadDirectoryFile(info ? Paths().*info->path : std::wstring(), true, ';');

    m_grid.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_dialogFont), TRUE);
    SetButtonPicture(IDC_GRID_ADD, IDB_GRID_ADD);
    SetButtonPicture(IDC_GRID_DELETE, IDB_GRID_DELETE);
    SetButtonPicture(IDC_GRID_CLEAR, IDB_GRID_CLEAR);
    // Comes after the load, because the delete and clear buttons depend on whether there are rows.
    UpdateButtons();
    return TRUE;
}

void CEditDirGridDlg::ShowColumns()
{
    // Starts where the last call stopped, so it can be repeated after each load or import: columns
    // already shown stay, and just the additional ones are inserted.
    for (; m_shownColumns < DataColumns(); ++m_shownColumns) {
        const GridColumn& column = m_model->Columns()[m_shownColumns];
        LVCOLUMNW lvColumn{};
        lvColumn.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        lvColumn.fmt = column.rightAligned ? LVCFMT_RIGHT : LVCFMT_LEFT;
        lvColumn.cx = ColumnWidth(column, m_gridWidth);
        // pszText needs a writable buffer, hence a local copy; the list makes its own copy of the
        // heading.
        std::wstring text = m_model->Heading(m_shownColumns);
        lvColumn.pszText = text.data();
        ListView_InsertColumn(m_grid, m_shownColumns + 1, &lvColumn);
    }
}

void CEditDirGridDlg::SetButtonPicture(int id, int bitmap)
{
    const HBITMAP picture = static_cast<HBITMAP>(
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(bitmap), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
    if (!picture)
        return;
    // The button does not take ownership of the bitmap, so the handle is kept in m_pictures for as
    // long as the button may draw it.
    m_pictures.emplace_back(picture);
    SendDlgItemMessage(id, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
}

// The list holds no items of its own: it learns how many rows there are and asks for
// the texts it paints.
void CEditDirGridDlg::ShowRows()
{
    // The repaint below is needed as well: the same number of rows may hold different texts, for
    // example after an import.
    ListView_SetItemCountEx(m_grid, static_cast<int>(m_model->Rows().size()), 0);
    m_grid.Invalidate(false);
}

void CEditDirGridDlg::SelectRow(int row)
{
    // Index -1 addresses all items, so the old selection and focus mark are cleared first. A row
    // out of range, such as -1, therefore just leaves nothing selected.
    ListView_SetItemState(m_grid, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (row < 0 || row >= static_cast<int>(m_model->Rows().size()))
        return;
    ListView_SetItemState(m_grid, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetSelectionMark(m_grid, row);
    ListView_EnsureVisible(m_grid, row, FALSE);
}

// The row that "-" deletes: the one the list shows selected, -1 for none.
int CEditDirGridDlg::SelectedRow() const
{
    return ListView_GetNextItem(m_grid, -1, LVNI_SELECTED);
}

// An open cell editor holds the focus; taking it away stores its text as any focus loss does.
void CEditDirGridDlg::CommitOpenCell()
{
    const HWND focus = ::GetFocus();
    // SetFocus returns after the old control has handled its loss of focus, so the cell's text has
    // been passed on before the caller continues. If no cell is open, nothing happens.
    if (focus && ::GetParent(focus) == m_grid.GetHandle())
        ::SetFocus(m_grid);
}

LRESULT CEditDirGridDlg::OnGetDispInfo(NMHDR* header)
{
    LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0)
        return 0;
    // The text is emptied first, so a request outside the rows, or for hidden column 0, paints
    // blank and not what the buffer held before.
    item.pszText[0] = L'\0';
    const std::vector<CDirectoryFile::Row>& rows = m_model->Rows();
    if (item.iItem < 0 || item.iItem >= static_cast<int>(rows.size()) || item.iSubItem < 1)
        return 0;
    // The field index is not tested, so each row of the model has to be as wide as the columns
    // shown.
    const std::wstring text = rows[item.iItem][static_cast<size_t>(item.iSubItem - 1)];
    // _TRUNCATE cuts a long text to fit: a buffer of 260 characters receives at most 259 and the
    // terminator.
    wcsncpy_s(item.pszText, item.cchTextMax, text.c_str(), _TRUNCATE);
    return 0;
}

bool CEditDirGridDlg::LoadDirectoryFile(const std::wstring& path, bool showMessages, char separator)
{
    // The list is told it has no rows before the model replaces them, so it cannot ask for a row
    // that is gone while the load is under way.
    ListView_SetItemCountEx(m_grid, 0, 0);
    const DirectoryReadResult result = m_model->Load(path, separator);
    ShowColumns();
    ShowRows();
    // Only a format error is reported here. Other results leave the operator without a message,
    // and the caller sees them as false.
    if (result == DirectoryReadResult::FormatError && showMessages)
        Tell(kDamagedFile, MB_ICONEXCLAMATION);
    return result == DirectoryReadResult::Read;
}

// Imported rows are new: none of them is selected for deletion yet. An imported first
// line without a number in its identifier field: the operator says whether it is a line
// of headings.
bool CEditDirGridDlg::ImportFile(const std::wstring& path, char separator)
{
    SelectRow(-1);
    // The callback returns true to skip the first line and false to import it as a record.
    const bool imported = m_model->Import(path, separator, [](const std::wstring& heading, const std::wstring& id) {
        const std::wstring question = L"В первой строке файла в поле «" + heading + L"» не число, а «" + id +
                                      L"».\nЭто строка заголовков столбцов? Пропустить её?\n\n"
                                      L"Да - пропустить первую строку.\nНет - импортировать её как запись.";
        return Ask(question.c_str(), L"Импорт csv", MB_YESNO | MB_ICONQUESTION) == IDYES;
    });
    ShowColumns();
    ShowRows();
    return imported;
}

CEditDirGridDlg::SaveOutcome CEditDirGridDlg::SaveDirectoryFile()
{
    std::wstring path;
    GetDirectoryPath(static_cast<int>(m_kind), path);
    CDirectoryGrid::SaveQuestions questions;
    // The second button is the default, so pressing Enter without reading does not replace a file
    // whose contents were never shown.
    questions.replaceUnread = [](const std::wstring& unread) {
        return Ask(UnreadFileQuestion(unread).c_str(), L"Внимание", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
    };
    // Returns the path to write to: the same one for Yes, another for No. It is empty for Cancel,
    // and also when No is followed by cancelling the file dialog. Cancel is the default button.
    questions.targetAfterChange = [this](const std::wstring& changed) {
        const int answer = framework::ShowMessageBox(nullptr, ChangedFileQuestion(changed), L"Внимание",
                                                     MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3);
        if (answer == IDNO)
            return ChooseOtherFile(m_hWnd, changed);
        return answer == IDCANCEL ? std::wstring() : changed;
    };
    return m_model->Save(path, questions);
}

void CEditDirGridDlg::UpdateButtons()
{
    // Called after each change in the number of rows. The journal keeps just the clear button, and
    // that only while it has rows.
    const bool hasRows = m_model->RowCount() > 0;
    CWindow(GetDlgItem(IDC_GRID_ADD)).Enable(!IsJournal());
    CWindow(GetDlgItem(IDC_GRID_DELETE)).Enable(!IsJournal() && hasRows);
    CWindow(GetDlgItem(IDC_GRID_CLEAR)).Enable(hasRows);
}

LRESULT CEditDirGridDlg::OnClick(NMHDR* header)
{
    if (IsJournal())
        return 0;
    LVHITTESTINFO hit{};
    hit.pt = reinterpret_cast<NMITEMACTIVATE*>(header)->ptAction;
    // A click beside the cells misses, and one on hidden column 0 has no field behind it; neither
    // opens an editor.
    if (ListView_SubItemHitTest(m_grid, &hit) < 0 || hit.iItem < 0 || hit.iSubItem < 1)
        return 0;
    BeginCellEdit(hit.iItem, hit.iSubItem);
    return 0;
}

void CEditDirGridDlg::BeginCellEdit(int row, int column)
{
    // Here column counts as the list does, from 1 to DataColumns(), while the model's field is
    // column - 1.
    if (row < 0 || row >= static_cast<int>(m_model->Rows().size()) || column < 1 || column > DataColumns())
        return;
    // Scrolling comes before the rectangle is asked for, since it moves the cell; the other way
    // round the editor would open in the wrong place.
    ListView_EnsureVisible(m_grid, row, FALSE);
    RECT rect{};
    ListView_GetSubItemRect(m_grid, row, column, LVIR_LABEL, &rect);
    // Remembered before the control is created, because EndCellEdit uses these two to find the
    // cell its text belongs to.
    m_editRow = row;
    m_editColumn = column;
    const std::wstring text = m_model->Rows()[row][column - 1];

    if (m_model->IsTypeField(column - 1)) {
        ::OffsetRect(&rect, 0, -3);
        // A combo box's height includes its dropped list, so 200 pixels are added for that. A cell
        // from 20 to 36 becomes 17 to 33 after the shift and 17 to 233 here.
        rect.bottom += 200;
        CDravlinkListChildCombo* combo = CDravlinkListChildCombo::Create(
            *this, m_grid, rect, WS_VSCROLL | WS_CLIPSIBLINGS | CBS_DROPDOWNLIST | CBS_HASSTRINGS, IDC_INPLACE_COMBO,
            m_dialogFont);
        if (!combo)
            return;
        try {
            config::FillOperationTypeCombo(combo->GetHandle(), m_project, text);
        } catch (const SQLite3::CSQLiteException& e) {
            // The failure is reported and the combo stays open with whatever was filled in before
            // it.
            e.Report(L"");
        }
        return;
    }
    rect.left += 2;
    rect.bottom -= 1;
    // ES_WANTRETURN works with ES_MULTILINE and gives Enter to the edit control; without it Enter
    // would go to the dialog's default button.
    DWORD style = WS_CLIPSIBLINGS | ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL;
    if (m_model->Columns()[column - 1].editRight)
        style |= ES_RIGHT;
    CDravlinkListChildEdit::Create(*this, m_grid, rect, style, IDC_INPLACE_EDIT, text, m_dialogFont);
}

void CEditDirGridDlg::EndCellEdit(const std::wstring& text, bool changed, bool advance)
{
    const int rows = static_cast<int>(m_model->Rows().size());
    // The position is checked again because rows may have gone since the cell was opened.
    if (m_editRow < 0 || m_editRow >= rows || m_editColumn < 1)
        return;
    if (changed) {
        // A directory line has no quoting: such a text could never be written back.
        if (!m_model->Edit(m_editRow, m_editColumn - 1, text)) {
            framework::ShowMessageBox(nullptr, L"Недопустимый символ в ячейке: ';' или перевод строки", kCaption,
                                      MB_OK | MB_ICONEXCLAMATION);
            // Leaving here also cancels the move to the next cell, so the operator is not carried
            // away from a refused text.
            return;
        }
        ListView_Update(m_grid, m_editRow);
    }
    if (!advance)
        return;
    // Moves right, then to the start of the next row. With three data columns, the cell after row
    // 4, column 3 is row 5, column 1; after the last cell of the last row no editor opens.
    if (m_editColumn < DataColumns())
        BeginCellEdit(m_editRow, m_editColumn + 1);
    else if (m_editRow + 1 < rows)
        BeginCellEdit(m_editRow + 1, 1);
}

void CEditDirGridDlg::OnAdd()
{
    const int added = m_model->AddRow();
    if (added < 0)
        return;
    // The list must know the new row count before the new row can be selected.
    ShowRows();
    SelectRow(added);
    ::SetFocus(m_grid);
    UpdateButtons();
}

// The question waits until the grid has painted the row it asks about. Without a selected
// row there is nothing to ask about.
void CEditDirGridDlg::OnDelete()
{
    // The window handles the deletion in two steps: this one prepares the grid, and OnDeleteRow
    // asks and deletes. The style set below keeps the selection visible while the focus is on the
    // button or the question.
    if (IsJournal() || SelectedRow() < 0)
        return;
    ::SetWindowLongPtrW(m_grid, GWL_STYLE, ::GetWindowLongPtrW(m_grid, GWL_STYLE) | LVS_SHOWSELALWAYS);
    m_grid.Invalidate();
    // Paints at once; the posted message is handled only after this handler has returned.
    m_grid.Update();
    PostMessage(WM_GRID_DELETE_ROW);
}

// The row shown selected while the question is asked is the one that goes.
LRESULT CEditDirGridDlg::OnDeleteRow(WPARAM, LPARAM)
{
    // The selection is read again, since it may have changed between the post and this call. If it
    // is gone, the && skips the question and nothing is deleted.
    const int row = SelectedRow();
    const bool yes = row >= 0 && Ask(L"Будет удалена выбранная строка в таблице!\nПродолжить?", kCaption,
                                     MB_YESNO | MB_ICONQUESTION) == IDYES;
    ::SetWindowLongPtrW(m_grid, GWL_STYLE, ::GetWindowLongPtrW(m_grid, GWL_STYLE) & ~LVS_SHOWSELALWAYS);
    // By now the temporary style has been removed, which has to happen for either answer.
    if (!yes) {
        ::SetFocus(m_grid);
        return 0;
    }
    if (!m_model->DeleteRow(row)) {
        Tell(L"Ошибка! Не удалось удалить строку!", MB_ICONERROR);
        return 0;
    }
    ShowRows();
    ::SetFocus(m_grid);
    // The row that moved up into the gap gets selected: deleting index 2 of five selects the
    // former index 3. After deleting index 4, the last one, that index is out of range and nothing
    // is selected.
    SelectRow(row);
    UpdateButtons();
    return 0;
}

void CEditDirGridDlg::OnClear()
{
    // The two cases differ in reach: for the journal the file itself is deleted at once, so No is
    // the default button. For a directory the model is cleared and no save is made here.
    if (IsJournal()) {
        if (Ask(L"Вы уверены, что хотите удалить файл журнала?", L"Внимание",
                MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
            return;
        if (!m_model->DeleteJournalFile(Paths().journalPath)) {
            Tell(L"Ошибка! Не удалось удалить файл журнала!", MB_ICONERROR);
            return;
        }
    } else {
        if (Ask(L"Будет произведена очистка справочника!\nПродолжить?", kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        m_model->Clear();
    }
    ShowRows();
    UpdateButtons();
}

void CEditDirGridDlg::OnImport()
{
    if (IsJournal())
        return;
    config::FileDialogRequest request;
    request.owner = m_hWnd;
    request.filter = L"Текстовые Файлы csv *.csv)| *.csv||";
    request.defaultExtension = L"csv";
    request.fileMustExist = true;
    request.pathCharacters = 2048;
    const config::FileDialogResult chosen = config::ShowFileDialog(request);
    if (chosen.outcome != config::FileDialogResult::Outcome::Chosen)
        return;

    // The semicolon is tried first, as it is the separator of the directory files themselves. The
    // refusal is read right afterwards, because a second attempt replaces it.
    bool imported = ImportFile(chosen.path, ';');
    // Each attempt's refusal names its own line: the operator learns where the file is wrong
    // in either reading.
    std::wstring refusals = RefusalText(m_model->Refusal());
    // The question about commas is asked only after a failure. Its answer decides whether the
    // final message lists one refusal or both, each with its separator.
    if (!imported && Ask(L"Не удалось импортировать файл используя станратный формат!\r\nПопытаться импортировать с "
                         L"использованием разделителя 'запятая'?",
                         L"Внимание", MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
        imported = ImportFile(chosen.path, ',');
        refusals = L"Разделитель ';'. " + refusals + L"\nРазделитель ','. " + RefusalText(m_model->Refusal());
    }

    if (imported) {
        Tell(L"Импорт произведен успешно!", MB_ICONINFORMATION);
    } else {
        std::wstring path;
        GetDirectoryPath(static_cast<int>(m_kind), path);
        // After a failed import the grid is loaded from the directory file again, so it does not
        // go on showing the result of a broken attempt.
        LoadDirectoryFile(path, true, ';');
        const std::wstring message =
            L"Ошибка! Файл повреджен или содержит неправильные данные!\nИмпорт не произведен!\n" + refusals + L"\n";
        Tell(message.c_str(), MB_ICONEXCLAMATION);
    }
    UpdateButtons();
}

void CEditDirGridDlg::OnOK()
{
    // No outcome closes the window, so the operator can go on editing after a save. NotSaved gets
    // no message.
    switch (SaveDirectoryFile()) {
    case SaveOutcome::Saved:
        Tell(L"Данные сохранены успешно!", MB_ICONINFORMATION);
        break;
    case SaveOutcome::Failed: Tell(L"Не удалось сохранить справочник!", MB_ICONEXCLAMATION); break;
    case SaveOutcome::NotSaved: break;
    }
}

// However the dialog is closed, a cell still being edited counts as edited.
void CEditDirGridDlg::OnCancel()
{
    // Has to run before IsModified is asked; otherwise a change in the cell still open would be
    // lost without a question.
    CommitOpenCell();
    if (m_model->IsModified() &&
        Ask(L"Сохранить последние изменения?", kCaption, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        const SaveOutcome saved = SaveDirectoryFile();
        if (saved == SaveOutcome::Failed)
            Tell(L"Ошибка! Не удалось сохранить!", MB_ICONERROR);
        // Once the operator has asked to save, just a completed save closes the window; otherwise
        // it stays open with the data. Answering No skips this and closes without saving.
        if (saved != SaveOutcome::Saved)
            return;
    }
    EndDialog(IDCANCEL);
}

