#include "EditDirGridDlg.h"

#include "settings/Paths.h"
#include "config/ConfigProject.h"
#include "config/FileDialog.h"
#include "config/OperationTypeCombo.h"
#include "catalog/DirectoryLineReader.h"
#include "controls/DravlinkListChildCombo.h"
#include "controls/DravlinkListChildEdit.h"
#include "framework/MessageBox.h"
#include "resource.h"
#include "sqlite/SQLiteException.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>

namespace {

const wchar_t kCaption[] = L"Dravlink";
const wchar_t kDamagedFile[] = L"Ошибка!\nФайл поврежден или содержит неправильные данные!";

bool IsNumbered(DirectoryKind kind)
{
    const DirectoryKindInfo* info = GetDirectoryKindInfo(kind);
    return info && info->numberedRows;
}

// Kinds whose field 1 is an integer identifier: an import's first line without one there
// is likely a header.
bool HasNumericId(DirectoryKind kind)
{
    return IsNumbered(kind) || kind == DirectoryKind::DocumentPlan;
}

bool IsNumber(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos)
        return false;
    const size_t last = text.find_last_not_of(L' ');
    size_t digits = first + (text[first] == L'-' || text[first] == L'+' ? 1 : 0);
    if (digits > last)
        return false;
    for (; digits <= last; ++digits) {
        if (text[digits] < L'0' || text[digits] > L'9')
            return false;
    }
    return true;
}

// Why an import attempt failed, with the line of the file it refers to.
std::wstring RefusalText(const ReadRefusal& refusal)
{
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

bool IsTypeColumn(DirectoryKind kind, int column)
{
    return kind == DirectoryKind::Operations && column == 2;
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
    request.pathCharacters = 2048;
    const config::FileDialogResult chosen = config::ShowFileDialog(request);
    return chosen.outcome == config::FileDialogResult::Outcome::Chosen ? chosen.path : std::wstring();
}

void Tell(const wchar_t* text, UINT icon)
{
    framework::ShowMessageBox(nullptr, text, kCaption, MB_OK | icon);
}

}  // namespace

CEditDirGridDlg::CEditDirGridDlg(HFONT dialogFont, CConfigProject& project, HWND parent)
    : CMapped(IDD_EDIT_DIR_GRID, parent), m_dialogFont(dialogFont), m_project(project), m_file(DirectoryKind::Operations)
{
}

CEditDirGridDlg::~CEditDirGridDlg()
{
    for (HBITMAP picture : m_pictures)
        ::DeleteObject(picture);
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
    m_file = CDirectoryFile(kind);
}

BOOL CEditDirGridDlg::OnInitDialog()
{
    m_highestId = 0;
    m_grid.SubclassDlgItem(IDC_GRID_LIST, m_hWnd);
    RECT client{};
    ::GetClientRect(m_grid, &client);
    const int gridWidth = client.right;

    DWORD styles = LVS_EX_GRIDLINES | LVS_EX_ONECLICKACTIVATE | LVS_EX_DOUBLEBUFFER;
    if (!IsJournal())
        styles |= LVS_EX_FULLROWSELECT;
    ListView_SetExtendedListViewStyle(m_grid, styles);

    bool journalId = false;
    if (IsJournal()) {
        try {
            journalId = m_project.IsJournalUploadIdEnabled();
        } catch (const SQLite3::CSQLiteException& e) {
            e.Report(L"");
        }
        CWindow(GetDlgItem(IDC_GRID_IMPORT)).Enable(false);
        CWindow(GetDlgItem(IDOK)).Enable(false);
    }
    const DirectoryKindInfo* info = GetDirectoryKindInfo(m_file.Kind());
    SetText(info ? info->editorTitle : L"");

    // Column 0 is hidden: a report list cannot right-align its first column.
    LVCOLUMNW hidden{};
    hidden.mask = LVCF_WIDTH;
    ListView_InsertColumn(m_grid, 0, &hidden);
    m_gridWidth = gridWidth;
    for (const GridColumn& column : GridColumnsOf(m_file.Kind(), journalId))
        AddColumn(column, column.heading);

    LoadDirectoryFile(info ? Paths().*info->path : std::wstring(), true, ';');

    m_modified = false;
    m_grid.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_dialogFont), TRUE);
    SetButtonPicture(IDC_GRID_ADD, IDB_GRID_ADD);
    SetButtonPicture(IDC_GRID_DELETE, IDB_GRID_DELETE);
    SetButtonPicture(IDC_GRID_CLEAR, IDB_GRID_CLEAR);
    UpdateButtons();
    return TRUE;
}

void CEditDirGridDlg::AddColumn(const GridColumn& column, const std::wstring& heading)
{
    LVCOLUMNW lvColumn{};
    lvColumn.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    lvColumn.fmt = column.rightAligned ? LVCFMT_RIGHT : LVCFMT_LEFT;
    lvColumn.cx = ColumnWidth(column, m_gridWidth);
    std::wstring text = heading;
    lvColumn.pszText = text.data();
    ListView_InsertColumn(m_grid, DataColumns() + 1, &lvColumn);
    m_columns.push_back(column);
    m_file.WidenTo(DataColumns());
}

void CEditDirGridDlg::AddSurplusColumns(int fields)
{
    while (DataColumns() < fields)
        AddColumn(SurplusColumn(), SurplusHeading(DataColumns() + 1));
}

void CEditDirGridDlg::SetButtonPicture(int id, int bitmap)
{
    const HBITMAP picture = static_cast<HBITMAP>(
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(bitmap), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
    if (!picture)
        return;
    m_pictures.push_back(picture);
    SendDlgItemMessage(id, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
}

// The list holds no items of its own: it learns how many rows there are and asks for
// the texts it paints.
void CEditDirGridDlg::ShowRows()
{
    ListView_SetItemCountEx(m_grid, static_cast<int>(m_file.Rows().size()), 0);
    m_grid.Invalidate(false);
}

void CEditDirGridDlg::SelectRow(int row)
{
    ListView_SetItemState(m_grid, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (row < 0 || row >= static_cast<int>(m_file.Rows().size()))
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
    if (focus && ::GetParent(focus) == m_grid.GetHandle())
        ::SetFocus(m_grid);
}

LRESULT CEditDirGridDlg::OnGetDispInfo(NMHDR* header)
{
    LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0)
        return 0;
    item.pszText[0] = L'\0';
    const std::vector<CDirectoryFile::Row>& rows = m_file.Rows();
    if (item.iItem < 0 || item.iItem >= static_cast<int>(rows.size()) || item.iSubItem < 1)
        return 0;
    const std::wstring text = rows[item.iItem][static_cast<size_t>(item.iSubItem - 1)];
    wcsncpy_s(item.pszText, item.cchTextMax, text.c_str(), _TRUNCATE);
    return 0;
}

bool CEditDirGridDlg::TypeNameOf(const std::wstring& id, std::wstring& name)
{
    return CachedLookup(m_typeNames, id, name, &CConfigProject::GetOperationTypeName);
}

bool CEditDirGridDlg::TypeIdOf(const std::wstring& name, std::wstring& id)
{
    return CachedLookup(m_typeIds, name, id, &CConfigProject::GetOperationTypeId);
}

// The project is asked once per key and run.
bool CEditDirGridDlg::CachedLookup(LookupCache& cache, const std::wstring& key, std::wstring& value,
                                   bool (CConfigProject::*lookup)(const std::wstring&, std::wstring&))
{
    auto found = cache.find(key);
    if (found == cache.end()) {
        std::wstring answer;
        const bool known = (m_project.*lookup)(key, answer);
        found = cache.emplace(key, std::make_pair(known, answer)).first;
    }
    value = found->second.second;
    return found->second.first;
}

// Reads a file into the grid. A database failure of the type lookups has shown its own
// message and counts as a file that could not be read.
DirectoryReadResult CEditDirGridDlg::ReadInto(const std::wstring& path, bool import, char separator)
{
    const OperationTypeLookup typeNameOf = [this](const std::wstring& id, std::wstring& name) {
        return TypeNameOf(id, name);
    };
    m_typeNames.clear();
    DirectoryReadResult result = DirectoryReadResult::NotOpened;
    try {
        result = import ? m_file.Import(path, separator, typeNameOf) : m_file.Read(path, separator, typeNameOf);
    } catch (const SQLite3::CSQLiteException& e) {
        e.Report(L"");
        m_file.Rows().clear();
    }
    if (result == DirectoryReadResult::Read && import && FirstRowIsAHeader())
        m_file.DropFirstRow();
    if (result == DirectoryReadResult::Read) {
        AddSurplusColumns(m_file.FieldCount());
        if (IsNumbered(m_file.Kind()))
            m_highestId = std::max(m_highestId, m_file.HighestId());
    }
    m_fieldCount = std::max(m_fieldCount, m_file.FieldCount());
    ShowRows();
    return result;
}

// An imported first line without a number in its identifier field: the operator says
// whether it is a line of headings.
bool CEditDirGridDlg::FirstRowIsAHeader()
{
    if (!HasNumericId(m_file.Kind()) || m_file.Rows().empty() || m_columns.empty())
        return false;
    const std::wstring id = m_file.Rows().front()[0];
    if (IsNumber(id))
        return false;
    const std::wstring question = std::wstring(L"В первой строке файла в поле «") + m_columns.front().heading +
                                  L"» не число, а «" + id +
                                  L"».\nЭто строка заголовков столбцов? Пропустить её?\n\n"
                                  L"Да - пропустить первую строку.\nНет - импортировать её как запись.";
    return Ask(question.c_str(), L"Импорт csv", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool CEditDirGridDlg::LoadDirectoryFile(const std::wstring& path, bool showMessages, char separator)
{
    m_file.Rows().clear();
    ShowRows();
    const DirectoryReadResult result = ReadInto(path, false, separator);
    // A file that is there but gave no rows must not be replaced by the empty grid unasked.
    const bool fileThere = ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    m_fileUnread = result == DirectoryReadResult::FormatError || (result == DirectoryReadResult::NotOpened && fileThere);
    if (result == DirectoryReadResult::FormatError && showMessages)
        Tell(kDamagedFile, MB_ICONEXCLAMATION);
    if (result != DirectoryReadResult::Read)
        return false;
    m_rowCount = static_cast<int>(m_file.Rows().size());
    return true;
}

// Imported rows are new: none of them is selected for deletion yet.
bool CEditDirGridDlg::ImportFile(const std::wstring& path, char separator)
{
    SelectRow(-1);
    if (ReadInto(path, true, separator) != DirectoryReadResult::Read)
        return false;
    m_rowCount = static_cast<int>(m_file.Rows().size());
    return true;
}

CEditDirGridDlg::SaveOutcome CEditDirGridDlg::SaveDirectoryFile()
{
    if (IsJournal())
        return SaveOutcome::Failed;
    std::wstring path;
    GetDirectoryPath(static_cast<int>(m_file.Kind()), path);
    if (!path.empty() && m_fileUnread &&
        Ask(UnreadFileQuestion(path).c_str(), L"Внимание", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return SaveOutcome::NotSaved;
    if (!path.empty() && m_file.ChangedOnDisk(path)) {
        const int answer = framework::ShowMessageBox(nullptr, ChangedFileQuestion(path), L"Внимание",
                                                     MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3);
        if (answer == IDNO)
            path = ChooseOtherFile(m_hWnd, path);
        if (answer == IDCANCEL || path.empty())
            return SaveOutcome::NotSaved;
    }
    m_rowCount = static_cast<int>(m_file.Rows().size());
    m_fieldCount = DataColumns();
    m_typeIds.clear();
    try {
        if (!m_file.Write(path, [this](const std::wstring& name, std::wstring& id) { return TypeIdOf(name, id); }))
            return SaveOutcome::Failed;
        m_fileUnread = false;
        return SaveOutcome::Saved;
    } catch (const SQLite3::CSQLiteException& e) {
        e.Report(L"");
        return SaveOutcome::Failed;
    }
}

void CEditDirGridDlg::UpdateButtons()
{
    const bool hasRows = m_rowCount > 0;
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
    if (ListView_SubItemHitTest(m_grid, &hit) < 0 || hit.iItem < 0 || hit.iSubItem < 1)
        return 0;
    BeginCellEdit(hit.iItem, hit.iSubItem);
    return 0;
}

void CEditDirGridDlg::BeginCellEdit(int row, int column)
{
    if (row < 0 || row >= static_cast<int>(m_file.Rows().size()) || column < 1 || column > DataColumns())
        return;
    ListView_EnsureVisible(m_grid, row, FALSE);
    RECT rect{};
    ListView_GetSubItemRect(m_grid, row, column, LVIR_LABEL, &rect);
    m_editRow = row;
    m_editColumn = column;
    const std::wstring text = m_file.Rows()[row][column - 1];

    if (IsTypeColumn(m_file.Kind(), column)) {
        ::OffsetRect(&rect, 0, -3);
        rect.bottom += 200;
        CDravlinkListChildCombo* combo = CDravlinkListChildCombo::Create(
            *this, m_grid, rect, WS_VSCROLL | WS_CLIPSIBLINGS | CBS_DROPDOWNLIST | CBS_HASSTRINGS, IDC_INPLACE_COMBO,
            m_dialogFont);
        if (!combo)
            return;
        try {
            config::FillOperationTypeCombo(combo->GetHandle(), m_project, text);
        } catch (const SQLite3::CSQLiteException& e) {
            e.Report(L"");
        }
        return;
    }
    rect.left += 2;
    rect.bottom -= 1;
    DWORD style = WS_CLIPSIBLINGS | ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL;
    if (m_columns[column - 1].editRight)
        style |= ES_RIGHT;
    CDravlinkListChildEdit::Create(*this, m_grid, rect, style, IDC_INPLACE_EDIT, text, m_dialogFont);
}

void CEditDirGridDlg::EndCellEdit(const std::wstring& text, bool changed, bool advance)
{
    std::vector<CDirectoryFile::Row>& rows = m_file.Rows();
    if (m_editRow < 0 || m_editRow >= static_cast<int>(rows.size()) || m_editColumn < 1)
        return;
    if (changed) {
        // A directory line has no quoting: such a text could never be written back.
        if (!IsTypeColumn(m_file.Kind(), m_editColumn) && !CDirectoryFile::IsWritable(text)) {
            framework::ShowMessageBox(nullptr, L"Недопустимый символ в ячейке: ';' или перевод строки", kCaption,
                                      MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        CDirectoryFile::Row& cells = rows[m_editRow];
        // Another type was chosen: its identifier comes from its name when saving.
        if (IsTypeColumn(m_file.Kind(), m_editColumn) && cells[m_editColumn - 1] != text)
            cells.SetTypeId(std::wstring());
        cells.Set(m_editColumn - 1, text);
        ListView_Update(m_grid, m_editRow);
        m_modified = true;
        const DirectoryKind kind = m_file.Kind();
        if (m_editColumn == 1 && kind != DirectoryKind::Wares && kind != DirectoryKind::WaresSN &&
            kind != DirectoryKind::DocumentPlan)
            m_highestId = std::max(m_highestId, RecordId(text));
    }
    if (!advance)
        return;
    if (m_editColumn < DataColumns())
        BeginCellEdit(m_editRow, m_editColumn + 1);
    else if (m_editRow + 1 < static_cast<int>(rows.size()))
        BeginCellEdit(m_editRow + 1, 1);
}

void CEditDirGridDlg::OnAdd()
{
    if (IsJournal())
        return;
    CDirectoryFile::Row row(DataColumns());
    if (IsNumbered(m_file.Kind()))
        row.Set(0, std::to_wstring(++m_highestId));
    if (m_file.Kind() == DirectoryKind::Operations)
        row.Set(3, L"1");
    m_file.Rows().push_back(std::move(row));
    m_modified = true;
    ShowRows();
    const int added = static_cast<int>(m_file.Rows().size()) - 1;
    SelectRow(added);
    ::SetFocus(m_grid);
    m_rowCount = added + 1;
    UpdateButtons();
}

// The question waits until the grid has painted the row it asks about. Without a selected
// row there is nothing to ask about.
void CEditDirGridDlg::OnDelete()
{
    if (IsJournal() || SelectedRow() < 0)
        return;
    ::SetWindowLongPtrW(m_grid, GWL_STYLE, ::GetWindowLongPtrW(m_grid, GWL_STYLE) | LVS_SHOWSELALWAYS);
    m_grid.Invalidate();
    m_grid.Update();
    PostMessage(WM_GRID_DELETE_ROW);
}

// The row shown selected while the question is asked is the one that goes.
LRESULT CEditDirGridDlg::OnDeleteRow(WPARAM, LPARAM)
{
    const int row = SelectedRow();
    const bool yes = row >= 0 && Ask(L"Будет удалена выбранная строка в таблице!\nПродолжить?", kCaption,
                                     MB_YESNO | MB_ICONQUESTION) == IDYES;
    ::SetWindowLongPtrW(m_grid, GWL_STYLE, ::GetWindowLongPtrW(m_grid, GWL_STYLE) & ~LVS_SHOWSELALWAYS);
    if (!yes) {
        ::SetFocus(m_grid);
        return 0;
    }
    std::vector<CDirectoryFile::Row>& rows = m_file.Rows();
    if (row >= static_cast<int>(rows.size())) {
        Tell(L"Ошибка! Не удалось удалить строку!", MB_ICONERROR);
        return 0;
    }
    rows.erase(rows.begin() + row);
    ShowRows();
    ::SetFocus(m_grid);
    m_modified = true;
    SelectRow(row);
    m_rowCount = static_cast<int>(rows.size());
    UpdateButtons();
    return 0;
}

void CEditDirGridDlg::OnClear()
{
    if (IsJournal()) {
        if (Ask(L"Вы уверены, что хотите удалить файл журнала?", L"Внимание",
                MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
            return;
        // A journal that is still there (locked by another program) keeps its rows.
        if (!::DeleteFileW(Paths().journalPath.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
            Tell(L"Ошибка! Не удалось удалить файл журнала!", MB_ICONERROR);
            return;
        }
    } else {
        if (Ask(L"Будет произведена очистка справочника!\nПродолжить?", kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        m_modified = true;
        m_highestId = 0;
    }
    m_file.Rows().clear();
    ShowRows();
    m_rowCount = 0;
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

    bool imported = ImportFile(chosen.path, ';');
    // Each attempt's refusal names its own line: the operator learns where the file is wrong
    // in either reading.
    std::wstring refusals = RefusalText(m_file.Refusal());
    if (!imported && Ask(L"Не удалось импортировать файл используя станратный формат!\r\nПопытаться импортировать с "
                         L"использованием разделителя 'запятая'?",
                         L"Внимание", MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
        imported = ImportFile(chosen.path, ',');
        refusals = L"Разделитель ';'. " + refusals + L"\nРазделитель ','. " + RefusalText(m_file.Refusal());
    }

    if (imported) {
        m_modified = true;
        Tell(L"Импорт произведен успешно!", MB_ICONINFORMATION);
    } else {
        std::wstring path;
        GetDirectoryPath(static_cast<int>(m_file.Kind()), path);
        LoadDirectoryFile(path, true, ';');
        const std::wstring message =
            L"Ошибка! Файл повреджен или содержит неправильные данные!\nИмпорт не произведен!\n" + refusals + L"\n";
        Tell(message.c_str(), MB_ICONEXCLAMATION);
    }
    UpdateButtons();
}

void CEditDirGridDlg::OnOK()
{
    switch (SaveDirectoryFile()) {
    case SaveOutcome::Saved:
        m_modified = false;
        Tell(L"Данные сохранены успешно!", MB_ICONINFORMATION);
        break;
    case SaveOutcome::Failed: Tell(L"Не удалось сохранить справочник!", MB_ICONEXCLAMATION); break;
    case SaveOutcome::NotSaved: break;
    }
}

// However the dialog is closed, a cell still being edited counts as edited.
void CEditDirGridDlg::OnCancel()
{
    CommitOpenCell();
    if (m_modified &&
        Ask(L"Сохранить последние изменения?", kCaption, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        const SaveOutcome saved = SaveDirectoryFile();
        if (saved == SaveOutcome::Failed)
            Tell(L"Ошибка! Не удалось сохранить!", MB_ICONERROR);
        if (saved != SaveOutcome::Saved)
            return;
        m_modified = false;
    }
    EndDialog(IDCANCEL);
}

