/*
 * Drives the directory grid editor as a real modal dialog and checks what the operator would see
 * and what ends up in the file. A test writes a directory file, hands Run a script that clicks
 * cells and buttons and sends keys, and afterwards compares cells, the boxes shown, the file's
 * bytes and the counts left by the dialog. The fixture answers message boxes and the file dialog
 * in place, from a queue of answers and one chosen path, so nothing waits for a person. Answers
 * therefore have to be queued before the press that brings up the question. The queue and the list
 * of boxes last for the whole test, which is why tests that loop over cases reset them.
 */
#include "BoxOverWindow.h"
#include "DialogPump.h"
#include "ModalScript.h"
#include "Programs.h"
#include "Layout.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "settings/Paths.h"
#include "config/ConfigProject.h"
#include "config/FileDialog.h"
#include "framework/MessageBox.h"
#include "loader/EditDirGridDlg.h"
#include "resource.h"
#include "util/CodePage.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::PressKey;
using testing_support::ReadFileBytes;
using testing_support::TypeText;
using testing_support::WriteFileBytes;

// One message box as the responder saw it. Boxes are kept in the order shown, so a test can check
// the sequence as well as the wording, and the flags tell which button was the default.
struct Box {
    std::wstring text;
    std::wstring caption;
    UINT flags;
};

// The literals in this source are UTF-8, while the expected file bytes are in the thread's ANSI
// code page, so the text goes through UTF-16 on its way. Plain ASCII comes out unchanged, which is
// why some tests write such content without this call.
std::string Ansi(const std::string& utf8)
{
    return util::ToCodePage(util::FromCodePage(utf8, CP_UTF8), CP_THREAD_ACP);
}

// These texts are compared character for character with what the editor shows, spelling and line
// breaks included. A wording changed in the program has to be changed here in the same way.
const wchar_t kDamaged[] = L"Ошибка!\nФайл поврежден или содержит неправильные данные!";
const wchar_t kCommaQuestion[] = L"Не удалось импортировать файл используя станратный формат!\r\nПопытаться "
                                 L"импортировать с использованием разделителя 'запятая'?";
const wchar_t kImportFailed[] = L"Ошибка! Файл повреджен или содержит неправильные данные!\nИмпорт не произведен!\n";
// The reasons are only the tail of a sentence: Refused and RefusedTwice put the line number and a
// colon in front of them.
const wchar_t kTooFewFields[] = L"меньше трёх полей.";
const wchar_t kUnwritable[] = L"поле содержит ';' или перевод строки, которых справочник хранить не может.";
const wchar_t kOpenQuote[] = L"кавычка не закрыта до конца строки (перевод строки внутри кавычек справочник хранить "
                             L"не может).";

// The import's refusal after one attempt, or after both.
std::wstring Refused(int line, const std::wstring& reason)
{
    // The parentheses matter: kImportFailed is a plain array, and without them the first plus
    // would try to add two pointers. Grouped this way, the right side is already a std::wstring.
    // Refused(3, kTooFewFields) gives the failure heading and then "Строка 3: меньше трёх полей."
    // with a line break.
    return kImportFailed + (L"Строка " + std::to_wstring(line) + L": " + reason + L"\n");
}
std::wstring RefusedTwice(int semicolonLine, const std::wstring& semicolonReason, int commaLine,
                          const std::wstring& commaReason)
{
    return kImportFailed + (L"Разделитель ';'. Строка " + std::to_wstring(semicolonLine) + L": " + semicolonReason +
                            L"\nРазделитель ','. Строка " + std::to_wstring(commaLine) + L": " + commaReason + L"\n");
}

// A project of its own in a temporary folder; message boxes and the file dialog answered
// by the test.
class GridEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The backslash at the end lets the rest of the fixture append bare file names to the
        // folder.
        m_folder = m_temp.Path() + L"\\";
        SetProgramPaths(m_folder + L"dravlink.exe");
        const std::wstring templatePath = m_folder + L"KorvanetFMT.db";
        // A failed ASSERT here makes gtest skip the test body but still run TearDown, so TearDown
        // has to cope with a fixture that is only partly set up; m_font starts as null for that
        // case.
        ASSERT_TRUE(::CopyFileW((testing_support::ProgramFolder() + L"KorvanetFMT.db").c_str(), templatePath.c_str(),
                                FALSE));
        ASSERT_TRUE(m_project.OpenTemplate(templatePath));
        ASSERT_TRUE(m_project.CreateProject(m_folder + L"shop.kvc"));
        // Creates the folder for the project's files before the paths are pointed at the project.
        // MissingDataFolderGivesAnEmptyGridThatCannotBeSaved moves the paths without this step to
        // get a folder that does not exist.
        CreateProjectFilesFolder(m_folder + L"shop.kvc");
        SetProjectPaths(m_folder + L"shop.kvc");
        // Records the box first, then runs the test's hook, then picks the answer, so the hook
        // already finds the box in m_boxes. Plain information boxes take an answer from the queue
        // too: one queued too early is used up by a message that has only an OK button.
        framework::SetMessageBoxResponder([this](HWND, const std::wstring& text, const std::wstring& caption, UINT flags) {
            m_boxes.push_back({text, caption, flags});
            if (m_whenAsked)
                m_whenAsked();
            // An empty queue means Yes. Boxes that appear while the dialog opens get this answer
            // when the test has queued nothing, and so do success messages.
            if (m_answers.empty())
                return IDYES;
            const int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
        // The file dialog is never cancelled here: it reports m_chosenFile as chosen, for opening
        // and for saving alike. The stored requests show whether it was asked for at all and with
        // what title and filter.
        config::SetFileDialogHandler([this](const config::FileDialogRequest& request) {
            m_dialogRequests.push_back(request);
            config::FileDialogResult result;
            result.outcome = config::FileDialogResult::Outcome::Chosen;
            result.path = m_chosenFile;
            return result;
        });
        // Grows with the screen's DPI, as the program's window font does.
        HDC screen = ::GetDC(nullptr);
        // A negative height asks CreateFont for a character height instead of a cell height. At 96
        // DPI this is -13; at 144 DPI MulDiv rounds 19.5 up and it becomes -20.
        const int height = -::MulDiv(13, ::GetDeviceCaps(screen, LOGPIXELSY), 96);
        ::ReleaseDC(nullptr, screen);
        m_font = ::CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    }

    void TearDown() override
    {
        // Both handlers capture this fixture, so they are taken away before it is destroyed; a box
        // shown later would otherwise call into a dead object.
        framework::SetMessageBoxResponder(nullptr);
        config::SetFileDialogHandler(nullptr);
        // Closed while the temporary folder still exists. An open database file would normally
        // keep Windows from deleting it.
        m_project.Close();
        ::DeleteObject(m_font);
    }

    // Adds a type that the editor can show by name in column 2 and offer in its type list. Tests
    // call it before Run. The name goes into the SQL text between apostrophes as it stands, so it
    // must not contain one.
    void AddOperationType(int id, const std::wstring& name)
    {
        m_project.WorkConnection().Exec(L"INSERT INTO ParamsValue(OperTypeID, place_id, param_id, value) VALUES(" +
                                        std::to_wstring(id) + L", 'listparams_operation', 'oper_type', '" + name + L"')");
    }

    void SetJournalId(bool on)
    {
        // The old row is deleted before the new one is inserted, so a test can switch the option
        // back and forth in a loop and still have one row for it.
        SQLite3::CSQLiteConnection& work = m_project.WorkConnection();
        work.Exec(L"DELETE FROM ParamsValue WHERE place_id = 'listparams_options' AND param_id = 'p_upload_journal_id'");
        // OperTypeID receives the four-letter text 'NULL' in quotes, which SQLite stores as a
        // string and not as a null. The std::wstring around the first literal makes the following
        // pluses string concatenation.
        work.Exec(std::wstring(L"INSERT INTO ParamsValue(OperTypeID, place_id, param_id, value) VALUES('NULL', "
                               L"'listparams_options', 'p_upload_journal_id', '") +
                  (on ? L"1" : L"0") + L"')");
    }

    static std::wstring PathOf(DirectoryKind kind)
    {
        // The journal has its own entry in Paths(); the other kinds are looked up by the number of
        // their enum value. Both follow the project paths set last, so a path taken before a
        // change of SetProjectPaths is out of date.
        if (kind == DirectoryKind::Journal)
            return Paths().journalPath;
        std::wstring path;
        GetDirectoryPath(static_cast<int>(kind), path);
        return path;
    }

    // Runs the editor on a kind; the script drives it and must end it. The result is what
    // the dialog ended with: IDABORT when it was still open two seconds after the script
    // (one that stopped at a failed assertion leaves the window open).
    INT_PTR Run(DirectoryKind kind, const std::function<void(CEditDirGridDlg&)>& script)
    {
        // The dialog lives on this stack frame and the script gets a reference to it. A script
        // that stores that reference in a fixture member, as a hook for instance, has to clear it
        // before Run returns.
        CEditDirGridDlg dialog(m_font, m_project);
        dialog.SetKind(kind);
        std::unique_ptr<testing_support::ModalScript> deadline;
        // DoModal blocks, so the script has to run from inside its message loop; it is set up
        // before the call for that reason. An ASSERT inside the script returns from the script
        // only, not from Run.
        testing_support::ModalScript run([&] {
            script(dialog);
            // The two seconds start when the script has returned, so a long script is not cut off.
            // The pointer is declared outside the lambda because the deadline must outlive the
            // script's return and stay armed while DoModal is still running.
            deadline = std::make_unique<testing_support::ModalScript>([&] { dialog.EndDialog(IDABORT); }, 2000);
        });
        const INT_PTR result = dialog.DoModal();
        // By now the window is gone, so the counts come from the dialog object and not from the
        // list. They can differ: a file that could not be read shows 0 rows in the list but gives
        // a row count of -1.
        m_rowCount = dialog.GetRowCount();
        m_fieldCount = dialog.GetFieldCount();
        return result;
    }

    static HWND Grid(const CEditDirGridDlg& d) { return d.GetDlgItem(IDC_GRID_LIST); }
    // Lets the dialog handle what is waiting in its queue for a short while. The helpers call it
    // after an action so that editors have opened or closed and the focus has moved before a test
    // looks.
    static void Pump(const CEditDirGridDlg& d, DWORD ms = 60) { testing_support::PumpLikeTheDialog(d, ms); }
    static int Rows(const CEditDirGridDlg& d) { return ListView_GetItemCount(Grid(d)); }
    // Column 0 is a hidden column of zero width, so data columns count from 1 while rows count
    // from 0. Cell(d, 1, 2) is the second field of the second record.
    static std::wstring Cell(const CEditDirGridDlg& d, int row, int column)
    {
        wchar_t text[1100] = {};
        ListView_GetItemText(Grid(d), row, column, text, 1100);
        return text;
    }
    // The rectangle is in the grid's client coordinates. A comparison with a window rectangle,
    // which is in screen coordinates, needs a conversion first.
    static RECT CellRect(const CEditDirGridDlg& d, int row, int column)
    {
        RECT rect{};
        ListView_GetSubItemRect(Grid(d), row, column, LVIR_LABEL, &rect);
        return rect;
    }
    // The grid's click on a cell, as the list reports it to the dialog.
    static void ClickCell(const CEditDirGridDlg& d, int row, int column)
    {
        // The notification is sent straight to the dialog and no mouse message reaches the list,
        // so the list does not change its selection. Tests that need a selected row set that state
        // themselves.
        const RECT rect = CellRect(d, row, column);
        NMITEMACTIVATE click{};
        click.hdr.hwndFrom = Grid(d);
        click.hdr.idFrom = IDC_GRID_LIST;
        click.hdr.code = NM_CLICK;
        click.iItem = row;
        click.iSubItem = column;
        // The middle of the cell, so the point agrees with the row and column given above.
        click.ptAction = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        d.SendMessage(WM_NOTIFY, IDC_GRID_LIST, reinterpret_cast<LPARAM>(&click));
        Pump(d);
    }
    // The cell editor is a child of the grid, not of the dialog, and has to be looked up there.
    // The result is null when no text editor is open, which tests use to prove that a cell did not
    // open.
    static HWND Editor(const CEditDirGridDlg& d) { return ::GetDlgItem(Grid(d), IDC_INPLACE_EDIT); }
    // The type cell of the operations directory opens a list instead of a text field, under a
    // different identifier; Editor does not find it.
    static HWND TypeCombo(const CEditDirGridDlg& d) { return ::GetDlgItem(Grid(d), IDC_INPLACE_COMBO); }
    static std::wstring TextOf(HWND window)
    {
        wchar_t text[1100] = {};
        ::GetWindowTextW(window, text, 1100);
        return text;
    }
    static bool Enabled(const CEditDirGridDlg& d, int id) { return ::IsWindowEnabled(d.GetDlgItem(id)) != FALSE; }
    // BM_CLICK is sent, not posted, so the button's handler, including the boxes it shows, runs
    // inside this call. Answers must be in the queue beforehand.
    static void Press(const CEditDirGridDlg& d, int id)
    {
        d.SendDlgItemMessage(id, BM_CLICK);
        Pump(d);
    }
    static int SelectedRow(const CEditDirGridDlg& d) { return ListView_GetNextItem(Grid(d), -1, LVNI_SELECTED); }
    void ClearAnswering(const CEditDirGridDlg& d, int answer)
    {
        m_answers.push_back(answer);
        Press(d, IDC_GRID_CLEAR);
    }
    // The answer is queued whether or not a question follows. When nothing was changed no box
    // takes it and it stays in the queue for the next one, so a test that goes on with a different
    // answer should clear or assign the queue. The default Yes means that a changed grid is saved.
    void Close(const CEditDirGridDlg& d, int answer = IDYES)
    {
        m_answers.push_back(answer);
        Press(d, IDCANCEL);
    }

    // Declared first and therefore destroyed last, after the project and everything else that may
    // use files in the folder.
    testing_support::TempFolder m_temp;
    std::wstring m_folder;
    CConfigProject m_project;
    HFONT m_font = nullptr;
    std::vector<Box> m_boxes;
    std::deque<int> m_answers;
    std::function<void()> m_whenAsked;  // runs while a message box is shown
    std::wstring m_chosenFile;
    std::vector<config::FileDialogRequest> m_dialogRequests;
    // -2 means that Run has not finished yet. It is kept apart from -1, the count the dialog gives
    // for a file that is missing or could not be read.
    int m_rowCount = -2;
    int m_fieldCount = -2;
};

struct ColumnCase {
    DirectoryKind kind;
    bool journalId;
    const wchar_t* title;
    // heading, divisor of the grid width (0: fixed 120 pixels), right-aligned
    std::vector<std::tuple<std::wstring, double, bool>> columns;
};

TEST_F(GridEditorTest, EveryKindHasItsTitleColumnsWidthsAndAlignment)
{
    // The eight columns both journal layouts end with. Only the beginning differs: with the
    // identifier option on there is an "id" column, and the barcode column is a little narrower.
    const std::vector<std::tuple<std::wstring, double, bool>> journalRest = {
        {L"Кол-во", 15.2, true},  {L"Операция", 7.9, false}, {L"Исполнитель", 9.4, false},
        {L"Адрес", 9.4, false},   {L"Документ", 9.4, false}, {L"Товар", 7.5, false},
        {L"Дата/время", 5.0, false}, {L"Спец. поле", 5.0, false}};
    // Takes the leading columns by value, so it can append to its own copy and leave journalRest
    // alone for the next call.
    auto journal = [&](std::vector<std::tuple<std::wstring, double, bool>> first) {
        first.insert(first.end(), journalRest.begin(), journalRest.end());
        return first;
    };
    const ColumnCase cases[] = {
        {DirectoryKind::Operations, false, L"Справочник операций",
         {{L"ID операции", 9.475, true}, {L"Тип операции", 5.8, false}, {L"Наименование", 5.6, false},
          {L"Множитель", 7.5, true}, {L"Штрихкод", 5.0, false}, {L"Режим доп-инфо", 0, true}}},
        {DirectoryKind::Employees, false, L"Справочник исполнителей",
         {{L"ID исполнителя", 7.5, true}, {L"Наименование", 3.2, false}, {L"Штрихкод", 3.2, false}}},
        {DirectoryKind::Addresses, false, L"Справочник адресов",
         {{L"ID адреса", 7.5, true}, {L"Наименование", 3.2, false}, {L"Штрихкод", 3.2, false}}},
        {DirectoryKind::Documents, false, L"Справочник документов",
         {{L"ID документа", 7.5, true}, {L"Наименование", 3.2, false}, {L"Комментарий", 7.5, false},
          {L"Штрихкод", 5.0, false}}},
        {DirectoryKind::Wares, false, L"Справочник товаров (шапка)",
         {{L"Код товара", 7.0, false}, {L"Наименование", 3.5, false}, {L"Штрихкод", 3.5, false},
          {L"Режим доп-инфо", 0, true}}},
        {DirectoryKind::WaresSN, false, L"Справочник товаров (детали)",
         {{L"Штрихкод", 4.7, false}, {L"Код товара", 5.0, false}, {L"Количество в товаре", 5.4, true},
          {L"Строковый параметр", 5.4, false}}},
        {DirectoryKind::DocumentPlan, false, L"Справочник документов (детали)",
         {{L"ID накладной", 7.5, true}, {L"Код товара", 5.0, false}, {L"План", 7.5, true}, {L"Номер п/п", 7.5, true},
          {L"Подсказка", 5.0, false}}},
        {DirectoryKind::Journal, true, L"Журнал (просмотр)", journal({{L"id", 9.0, false}, {L"Штрихкод", 6.0, false}})},
        {DirectoryKind::Journal, false, L"Журнал (просмотр)", journal({{L"Штрихкод", 6.3, false}})},
    };
    // No directory file is written here, so each grid opens empty. That is why deleting and
    // clearing are expected to be disabled, and the check after the loop shows that a missing file
    // brings no message.
    for (const ColumnCase& c : cases) {
        SetJournalId(c.journalId);
        const std::string name = util::ToCodePage(c.title, CP_UTF8) + (c.journalId ? " with id" : "");
        Run(c.kind, [&](CEditDirGridDlg& d) {
            EXPECT_EQ(d.GetText(), c.title) << name;
            RECT client{};
            ::GetClientRect(Grid(d), &client);
            const HWND header = ListView_GetHeader(Grid(d));
            // One more than the listed columns, for the hidden column 0 that the next check
            // expects to have no width.
            ASSERT_EQ(Header_GetItemCount(header), static_cast<int>(c.columns.size()) + 1) << name;
            EXPECT_EQ(ListView_GetColumnWidth(Grid(d), 0), 0) << name;
            for (size_t i = 0; i < c.columns.size(); ++i) {
                const auto& [heading, divisor, right] = c.columns[i];
                const int column = static_cast<int>(i) + 1;
                wchar_t text[64] = {};
                LVCOLUMNW lvColumn{};
                lvColumn.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
                lvColumn.pszText = text;
                lvColumn.cchTextMax = 64;
                ASSERT_TRUE(ListView_GetColumn(Grid(d), column, &lvColumn)) << name;
                EXPECT_EQ(std::wstring(text), heading) << name << " column " << column;
                // Widths are a share of the grid's client width, rounded down. With 600 pixels,
                // divisor 7.5 gives 80 and divisor 3.2 gives 187, from 187.5. A divisor of 0 marks
                // the fixed column and must not reach the division.
                const int width = divisor > 0 ? static_cast<int>(std::floor(client.right / divisor)) : 120;
                EXPECT_EQ(lvColumn.cx, width) << name << " column " << column;
                // The mask is needed because fmt can carry other bits besides the alignment.
                EXPECT_EQ((lvColumn.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT, right) << name << " column " << column;
            }
            const bool journalKind = c.kind == DirectoryKind::Journal;
            EXPECT_EQ(Enabled(d, IDC_GRID_ADD), !journalKind) << name;
            EXPECT_FALSE(Enabled(d, IDC_GRID_DELETE)) << name;  // no rows
            EXPECT_FALSE(Enabled(d, IDC_GRID_CLEAR)) << name;
            EXPECT_EQ(Enabled(d, IDC_GRID_IMPORT), !journalKind) << name;
            EXPECT_EQ(Enabled(d, IDOK), !journalKind) << name;
            Close(d);
        });
    }
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(GridEditorTest, OperationsShowTypeNamesAndSaveTheirIdentifiers)
{
    AddOperationType(3, L"Отгрузка");
    const std::wstring path = PathOf(DirectoryKind::Operations);
    // The lines have three and seven fields and end in a bare line feed. The project knows type 3
    // but not type 9. The longer line makes the grid grow a seventh column, which has no heading
    // of its own and gets a numbered one.
    WriteFileBytes(path, Ansi("5;3;Отгрузка\n6;9;Возврат;2;77;;x7\n"));
    Run(DirectoryKind::Operations, [&](CEditDirGridDlg& d) {
        ASSERT_EQ(Rows(d), 2) << (m_boxes.empty() ? "" : util::ToCodePage(m_boxes[0].text, CP_UTF8));
        EXPECT_EQ(Cell(d, 0, 2), L"Отгрузка");
        EXPECT_EQ(Cell(d, 1, 2), L"!НЕ ОПРЕДЕЛЕНО!");
        EXPECT_EQ(Cell(d, 1, 7), L"x7");
        wchar_t heading[32] = {};
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = heading;
        column.cchTextMax = 32;
        ListView_GetColumn(Grid(d), 7, &column);
        EXPECT_EQ(std::wstring(heading), L"Поле #7");
        EXPECT_EQ(column.cx, 100);
        EXPECT_TRUE(Enabled(d, IDC_GRID_DELETE));
        // Saves although nothing was edited. The file is rewritten from the grid, and the close
        // that follows asks nothing because the grid no longer differs from the file.
        Press(d, IDOK);
        Close(d);
    });
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, L"Данные сохранены успешно!");
    EXPECT_EQ(m_boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    // Rows come back padded to the widest one: three fields become seven, hence the four extra
    // separators. Line ends become CR LF, and the unknown type 9, which the grid showed as
    // undefined, is written as an empty field.
    EXPECT_EQ(ReadFileBytes(path), Ansi("5;3;Отгрузка;;;;\r\n6;;Возврат;2;77;;x7\r\n"));
    EXPECT_EQ(m_rowCount, 2);
    EXPECT_EQ(m_fieldCount, 7);
}

TEST_F(GridEditorTest, BadFilesGiveTheMessageOrAnEmptyGridAndStayAsTheyWere)
{
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file
        bool damaged;
        int rows;
        // What GetRowCount gives afterwards, next to the rows visible in the list. A missing or
        // damaged file has 0 rows visible and a count of -1; a file of zero bytes was read and
        // counts 0.
        int rowCount;
    };
    // Four characters and 1496 more make a line of exactly 1500 before its line break. The string
    // has to outlive the table below, which keeps only a pointer to its characters.
    const std::string longLine = "1;x;" + std::string(1496, 'a') + "\r\n";
    // A damaged line spoils the whole file: in "two fields" the good first line is not shown
    // either. A line of separators only is a record, since ";;" still has three fields, all of
    // them empty.
    const Case cases[] = {
        {"missing file", nullptr, false, 0, -1},
        {"zero bytes", "", false, 0, 0},
        {"blank lines in the middle and at the end", "1;a;b\r\n\r\n2;c;d\r\n\r\n", false, 2, 2},
        {"1500-byte line", longLine.c_str(), true, 0, -1},
        {"two fields", "1;a;b\r\n2;c\r\n", true, 0, -1},
        {"only separators", ";;\r\n", false, 1, 1},
    };
    const std::wstring path = PathOf(DirectoryKind::Employees);
    for (const Case& c : cases) {
        ::DeleteFileW(path.c_str());
        if (c.content)
            WriteFileBytes(path, c.content);
        m_boxes.clear();
        Run(DirectoryKind::Employees, [&](CEditDirGridDlg& d) {
            EXPECT_EQ(Rows(d), c.rows) << c.name;
            Close(d);
        });
        EXPECT_EQ(m_rowCount, c.rowCount) << c.name;
        if (c.damaged) {
            ASSERT_EQ(m_boxes.size(), 1u) << c.name;
            EXPECT_EQ(m_boxes[0].text, kDamaged);
            EXPECT_EQ(m_boxes[0].caption, L"Dravlink");
            EXPECT_EQ(m_boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        } else {
            EXPECT_TRUE(m_boxes.empty()) << c.name;
        }
        // The editor must not touch a file it was only asked to show: the bytes stay the same, and
        // a missing file is not created by opening and closing.
        if (c.content)
            EXPECT_EQ(ReadFileBytes(path), c.content) << c.name;
        else
            EXPECT_EQ(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << c.name;
    }
}

// Three addresses and one more line break at the end (what many editors and export tools
// write): three rows, nothing damaged, and "+" with "Да" on closing saves four. The journal
// viewer takes a journal with an empty line in the same way.
TEST_F(GridEditorTest, EmptyLinesAreNoRowsInTheEditorAndTheJournalViewer)
{
    const std::wstring path = PathOf(DirectoryKind::Addresses);
    WriteFileBytes(path, Ansi("1;Склад;11\r\n2;Зал;22\r\n3;Рампа;33\r\n\r\n"));
    Run(DirectoryKind::Addresses, [&](CEditDirGridDlg& d) {
        EXPECT_EQ(Rows(d), 3);
        Press(d, IDC_GRID_ADD);
        Close(d);
    });
    EXPECT_EQ(ReadFileBytes(path), Ansi("1;Склад;11\r\n2;Зал;22\r\n3;Рампа;33\r\n4;;\r\n"));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, L"Сохранить последние изменения?");
    EXPECT_EQ(m_rowCount, 4);

    m_boxes.clear();
    // Here the journal has no id column, so column 1 is the barcode. Reading the second barcode
    // from row 1 shows that the empty line between the records did not take a row.
    WriteFileBytes(PathOf(DirectoryKind::Journal), "4601234567893;2;1;1;1;1;501;15.12.2026 10:00:00;\n\n"
                                                   "4601234567800;1;1;1;1;1;501;15.12.2026 10:01:00;\n\n");
    Run(DirectoryKind::Journal, [&](CEditDirGridDlg& d) {
        EXPECT_EQ(Rows(d), 2);
        EXPECT_EQ(Cell(d, 1, 1), L"4601234567800");
        Close(d);
    });
    EXPECT_TRUE(m_boxes.empty());
}

// A file the editor could not read shows an empty grid; whatever the operator does there,
// the file is replaced only after a question that says so, answered Yes.
TEST_F(GridEditorTest, AFileThatCouldNotBeReadIsReplacedOnlyWhenTheOperatorConfirms)
{
    const std::wstring path = PathOf(DirectoryKind::Employees);
    // The second line has only two fields, which is enough for the whole file to be refused.
    const std::string damaged = Ansi("1;Иванов;100\r\n2;Петров\r\n");
    const std::wstring question = L"Файл справочника не удалось прочитать, поэтому таблица показывает не его "
                                  L"данные:\n" + path +
                                  L"\n\nЕсли сохранить, файл будет заменён таблицей редактора, и всё, что в нём "
                                  L"было, пропадёт.\nЗаменить файл?";
    WriteFileBytes(path, damaged);
    Run(DirectoryKind::Employees, [&](CEditDirGridDlg& d) {
        EXPECT_EQ(Rows(d), 0);
        Press(d, IDC_GRID_ADD);
        // Queued only now, after the damaged-file message has appeared. Had it been in the queue
        // before Run, that message would have taken it.
        m_answers.push_back(IDNO);
        Press(d, IDOK);
        m_answers.assign({IDYES, IDNO});  // save on closing: Yes; replace the file: No
        Press(d, IDCANCEL);
        EXPECT_TRUE(d.IsWindow()) << "not replaced: the editor stays open with its rows";
        Close(d, IDNO);
    });
    EXPECT_EQ(ReadFileBytes(path), damaged);
    std::vector<std::wstring> texts;
    for (const Box& box : m_boxes)
        texts.push_back(box.text);
    // Box by box: the message on opening, the question for the save button (No), then on closing
    // the save question (Yes) and the replace question (No), and at last the save question again,
    // this time answered No to get out.
    EXPECT_EQ(texts, (std::vector<std::wstring>{kDamaged, question, L"Сохранить последние изменения?", question,
                                                L"Сохранить последние изменения?"}));
    EXPECT_EQ(m_boxes[1].caption, L"Внимание");
    // The second button is the default, so pressing Enter by habit does not replace the file.
    EXPECT_EQ(m_boxes[1].flags, static_cast<UINT>(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));

    m_boxes.clear();
    // The file is still damaged from the first half, so opening it gives the same message and the
    // same empty grid. This time the question is answered Yes.
    Run(DirectoryKind::Employees, [&](CEditDirGridDlg& d) {
        Press(d, IDC_GRID_ADD);
        m_answers.push_back(IDYES);
        Press(d, IDOK);
        Press(d, IDOK);  // once replaced, the file is the grid's: no more question
        Close(d);
    });
    // The grid started empty, so the added row got identifier 1, and it is all the file now holds.
    EXPECT_EQ(ReadFileBytes(path), "1;;\r\n");
    texts.clear();
    for (const Box& box : m_boxes)
        texts.push_back(box.text);
    EXPECT_EQ(texts, (std::vector<std::wstring>{kDamaged, question, L"Данные сохранены успешно!",
                                                L"Данные сохранены успешно!"}));
}

// Passing through «Тип операции» with Tab stores nothing (the list shows no type for one the
// project lacks); a type is stored only when the operator chooses one.
TEST_F(GridEditorTest, TabbingThroughTheTypeCellSetsNoType)
{
    AddOperationType(3, L"Отгрузка");
    AddOperationType(4, L"Приёмка");
    const std::wstring path = PathOf(DirectoryKind::Operations);
    // Type 9 is unknown to the project and type 4 is the second one added, so the type list is
    // expected to open with nothing selected for row 0 and with index 1 for row 1.
    const std::string file = Ansi("1;9;Списание;1;2001\r\n2;4;Приём товара;1;2002\r\n");
    WriteFileBytes(path, file);
    Run(DirectoryKind::Operations, [&](CEditDirGridDlg& d) {
        for (int row : {0, 1}) {
            // Opens the identifier first and reaches the type cell with Tab, since it is the walk
            // with the keyboard that is tested here and not a click on the cell.
            ClickCell(d, row, 1);
            PressKey(Editor(d), VK_TAB);
            Pump(d);
            const HWND combo = TypeCombo(d);
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), row == 0 ? CB_ERR : 1) << row;
            if (row == 0) {
                testing_support::SavePaintedScreenshot(d, L"grid-operations-unknown-type");
                EXPECT_EQ(testing_support::LayoutProblems(d), std::vector<std::wstring>{});
            }
            PressKey(combo, VK_TAB);
            Pump(d);
            EXPECT_FALSE(::IsWindow(combo));
            EXPECT_EQ(TextOf(Editor(d)), row == 0 ? L"Списание" : L"Приём товара");
            ::SetFocus(Grid(d));
            Pump(d);
        }
        EXPECT_EQ(Cell(d, 0, 2), L"!НЕ ОПРЕДЕЛЕНО!");
        EXPECT_EQ(Cell(d, 1, 2), L"Приёмка");
        Close(d);
    });
    EXPECT_TRUE(m_boxes.empty()) << "nothing changed: no close question";
    EXPECT_EQ(ReadFileBytes(path), file);

    // The same file again. Down in a list without a selection lands on its first entry, type 3,
    // and only then does the identifier in the file change from 9 to 3. The second row is not
    // touched and keeps its 4.
    Run(DirectoryKind::Operations, [&](CEditDirGridDlg& d) {
        ClickCell(d, 0, 2);
        PressKey(TypeCombo(d), VK_DOWN);  // the operator chooses the first type
        PressKey(TypeCombo(d), VK_TAB);
        Pump(d);
        EXPECT_EQ(Cell(d, 0, 2), L"Отгрузка");
        ::SetFocus(Grid(d));
        Pump(d);
        Close(d);
    });
    EXPECT_EQ(ReadFileBytes(path), Ansi("1;3;Списание;1;2001\r\n2;4;Приём товара;1;2002\r\n"));
}

// Another program writes the directory file while the editor has it open (same size and,
// for one case, the same last-write time): saving asks first, and each answer does what it
// says; the editor keeps its rows whatever the answer.
TEST_F(GridEditorTest, SavingOverAFileAnotherProgramChangedAsksAndEachAnswerDoesWhatItSays)
{
    const std::wstring path = PathOf(DirectoryKind::Employees);
    const std::wstring otherPath = m_folder + L"employees-mine.ux4";
    const std::string original = Ansi("1;Иванов;11\r\n");
    // Same length as the original, so the size of the file cannot give the change away.
    const std::string theirs = Ansi("1;Петров;22\r\n");
    const std::string ours = Ansi("1;Иванов;11\r\n2;;\r\n");
    const std::wstring question =
        L"Файл справочника был изменен другой программой после того, как он был открыт в редакторе:\n" + path +
        L"\n\nДа - записать ваши данные поверх него (изменения другой программы будут потеряны).\n"
        L"Нет - сохранить ваши данные в другой файл.\n"
        L"Отмена - не сохранять; ваши данные остаются в редакторе.";
    enum Way { SaveButton, Closing };
    const struct {
        const char* name;
        Way way;
        bool sameTime;   // the other program keeps the last-write time
        int answer;
        // A reference to one of the strings above, not a copy; they are declared before the table
        // and outlive it.
        const std::string& inFile;
        bool otherFile;  // written under the chosen name
        const wchar_t* after;  // the message after the question, if any
        bool closes;
    } cases[] = {
        {"overwrite", SaveButton, false, IDYES, ours, false, L"Данные сохранены успешно!", false},
        {"overwrite, same time", SaveButton, true, IDYES, ours, false, L"Данные сохранены успешно!", false},
        {"cancel", SaveButton, false, IDCANCEL, theirs, false, nullptr, false},
        {"another name", SaveButton, false, IDNO, theirs, true, L"Данные сохранены успешно!", false},
        {"closing, cancel", Closing, false, IDCANCEL, theirs, false, nullptr, false},
        {"closing, overwrite", Closing, false, IDYES, ours, false, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the original file, no second file, and empty lists of boxes,
        // requests and answers, since the counts checked below are for one case.
        WriteFileBytes(path, original);
        ::DeleteFileW(otherPath.c_str());
        m_chosenFile = otherPath;
        m_dialogRequests.clear();
        m_boxes.clear();
        m_answers.clear();
        const INT_PTR result = Run(DirectoryKind::Employees, [&](CEditDirGridDlg& d) {
            // Remembers the last-write time of the file as the editor found it. After the other
            // program's write it can be put back, and then the content is the only thing that
            // tells the two versions apart.
            FILETIME written{};
            {
                const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                                  nullptr);
                ::GetFileTime(file, nullptr, nullptr, &written);
                ::CloseHandle(file);
            }
            // Has to happen inside the script: by then the editor has loaded the original, and the
            // change comes behind its back.
            WriteFileBytes(path, theirs);
            if (c.sameTime) {
                const HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0,
                                                  nullptr);
                ::SetFileTime(file, nullptr, nullptr, &written);
                ::CloseHandle(file);
            }
            Press(d, IDC_GRID_ADD);
            if (c.way == SaveButton) {
                m_answers.push_back(c.answer);
                Press(d, IDOK);
                EXPECT_EQ(Rows(d), 2);
                // Ends the dialog directly, without the close button, so no close question adds to
                // the count of boxes.
                d.EndDialog(IDABORT);
            } else {
                // Closing asks twice: whether to save at all, and then what to do about the
                // changed file. The answers are queued in that order.
                m_answers.push_back(IDYES);
                m_answers.push_back(c.answer);
                Press(d, IDCANCEL);
                if (!c.closes) {
                    EXPECT_EQ(Rows(d), 2);
                    d.EndDialog(IDABORT);
                }
            }
        });
        EXPECT_EQ(result, c.closes ? IDCANCEL : IDABORT);
        const size_t questionAt = c.way == Closing ? 1 : 0;
        // For example, "closing, overwrite" shows the save question and the changed-file question
        // and no success message, 1 + 1 + 0 = 2 boxes; "overwrite" with the save button shows the
        // question and the success message, 0 + 1 + 1 = 2.
        ASSERT_EQ(m_boxes.size(), questionAt + 1 + (c.after ? 1 : 0));
        EXPECT_EQ(m_boxes[questionAt].text, question);
        EXPECT_EQ(m_boxes[questionAt].caption, L"Внимание");
        // The third button, Cancel, is the default: it is the answer that writes nothing.
        EXPECT_EQ(m_boxes[questionAt].flags, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3));
        if (c.after) {
            EXPECT_EQ(m_boxes.back().text, c.after);
        }
        EXPECT_EQ(ReadFileBytes(path), c.inFile);
        ASSERT_EQ(m_dialogRequests.size(), c.otherFile ? 1u : 0u);
        if (c.otherFile) {
            EXPECT_TRUE(m_dialogRequests[0].save);
            EXPECT_EQ(m_dialogRequests[0].title, L"Сохранение справочника...");
            EXPECT_EQ(ReadFileBytes(otherPath), ours);
        } else {
            EXPECT_EQ(::GetFileAttributesW(otherPath.c_str()), INVALID_FILE_ATTRIBUTES);
        }
    }
}

TEST_F(GridEditorTest, NewRowsContinueTheHighestIdentifier)
{
    struct Case {
        const char* name;
        DirectoryKind kind;
        const char* content;
        // Optional step before the new row is added; null means the row is added to the file as
        // loaded.
        std::function<void(GridEditorTest&, CEditDirGridDlg&)> before;
        std::vector<std::wstring> newRow;
    };
    // The new identifier is the highest one plus 1, not the last one plus 1: a file with 12 and
    // then 7 gives 13. An identifier typed into a cell counts at once, so 50 leads to 51. The code
    // of a ware is left empty, and a new operation starts with multiplier 1.
    const Case cases[] = {
        {"empty operations", DirectoryKind::Operations, "", nullptr, {L"1", L"", L"", L"1", L"", L""}},
        {"wares stay empty", DirectoryKind::Wares, "100;Молоко;4601\n", nullptr, {L"", L"", L"", L""}},
        {"after the file's highest", DirectoryKind::Documents, "12;a;b;c\n7;d;e;f\n", nullptr, {L"13", L"", L"", L""}},
        {"after an edited identifier", DirectoryKind::Employees, "1;a;b\n",
         [](GridEditorTest&, CEditDirGridDlg& d) {
             ClickCell(d, 0, 1);
             TypeText(Editor(d), L"50");
             PressKey(Editor(d), VK_RETURN);
             Pump(d);
         },
         {L"51", L"", L""}},
        {"clearing starts again at 1", DirectoryKind::Addresses, "40;a;b\n",
         [this](GridEditorTest&, CEditDirGridDlg& d) { ClearAnswering(d, IDYES); },
         {L"1", L"", L""}},
    };
    for (const Case& c : cases) {
        WriteFileBytes(PathOf(c.kind), Ansi(c.content));
        Run(c.kind, [&](CEditDirGridDlg& d) {
            if (c.before)
                c.before(*this, d);
            Press(d, IDC_GRID_ADD);
            const int added = Rows(d) - 1;
            std::vector<std::wstring> row;
            for (size_t column = 1; column <= c.newRow.size(); ++column)
                row.push_back(Cell(d, added, static_cast<int>(column)));
            EXPECT_EQ(row, c.newRow) << c.name;
            EXPECT_EQ(SelectedRow(d), added) << c.name;
            EXPECT_EQ(::GetFocus(), Grid(d)) << c.name;
            EXPECT_TRUE(Enabled(d, IDC_GRID_DELETE)) << c.name;
            Close(d, IDNO);
        });
        EXPECT_EQ(m_boxes.back().text, L"Сохранить последние изменения?") << c.name;
        // Applies to the cleared directory as well: clearing empties the grid only, and the file
        // keeps its rows until the grid is saved.
        EXPECT_EQ(ReadFileBytes(PathOf(c.kind)), Ansi(c.content)) << c.name << ": No keeps the file";
    }
}

TEST_F(GridEditorTest, EnterStoresTheCellAndTabWalksTheGrid)
{
    const std::wstring path = PathOf(DirectoryKind::Employees);
    WriteFileBytes(path, Ansi("1;Иванов;100\r\n2;Петров;200\r\n"));
    Run(DirectoryKind::Employees, [&](CEditDirGridDlg& d) {
        ClickCell(d, 0, 2);
        const HWND first = Editor(d);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(TextOf(first), L"Иванов");
        EXPECT_EQ(::GetFocus(), first);
        TypeText(first, L"Сидоров");
        PressKey(first, VK_RETURN);
        Pump(d);
        EXPECT_EQ(Cell(d, 0, 2), L"Сидоров");
        EXPECT_TRUE(::IsWindow(first)) << "the editor stays open after Enter";

        PressKey(first, VK_TAB);
        Pump(d);
        EXPECT_FALSE(::IsWindow(first));
        EXPECT_EQ(TextOf(Editor(d)), L"100");

        // Tab wraps from the last column of row 0 to column 1 of row 1, skipping the hidden column
        // 0.
        PressKey(Editor(d), VK_TAB);  // last column: first data column of the next row
        Pump(d);
        const HWND nextRow = Editor(d);
        EXPECT_EQ(TextOf(nextRow), L"2");
        // The editor's rectangle is converted from screen to grid coordinates below, as two
        // points, so that it can be compared with the cell. It is expected to start two pixels to
        // the right of the cell's left edge and level with its top.
        const RECT cell = CellRect(d, 1, 1);
        RECT editor{};
        ::GetWindowRect(nextRow, &editor);
        ::MapWindowPoints(nullptr, Grid(d), reinterpret_cast<POINT*>(&editor), 2);
        EXPECT_EQ(editor.left, cell.left + 2);
        EXPECT_EQ(editor.top, cell.top);

        ClickCell(d, 1, 3);
        const HWND last = Editor(d);
        // There is no next cell, so the same editor window stays open with its text; only the loss
        // of focus closes it.
        PressKey(last, VK_TAB);  // last cell of the grid: nothing opens
        Pump(d);
        EXPECT_TRUE(::IsWindow(last));
        EXPECT_EQ(Editor(d), last);
        EXPECT_EQ(TextOf(last), L"200");
        ::SetFocus(Grid(d));
        Pump(d);
        EXPECT_FALSE(::IsWindow(last));
        m_answers.push_back(IDYES);  // save on closing
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(ReadFileBytes(path), Ansi("1;Сидоров;100\r\n2;Петров;200\r\n"));
    EXPECT_EQ(m_boxes.size(), 1u) << "only the close question";
}

TEST_F(GridEditorTest, InPlaceEditsAreRightAlignedWhereTheColumnWantsIt)
{
    struct Case {
        DirectoryKind kind;
        const char* line;
        std::vector<int> right;  // data columns edited right-aligned
    };
    const Case cases[] = {
        {DirectoryKind::Operations, "1;3;a;1;b;m\n", {1, 4, 6}},
        {DirectoryKind::Employees, "1;a;b\n", {1}},
        {DirectoryKind::Addresses, "1;a;b\n", {1}},
        {DirectoryKind::Documents, "1;a;b;c\n", {1}},
        {DirectoryKind::Wares, "1;a;b;c\n", {4}},
        {DirectoryKind::WaresSN, "1;a;2;c\n", {3}},
        {DirectoryKind::DocumentPlan, "1;a;2;3;c\n", {1, 3}},  // column 4 is shown right, edited left
    };
    for (const Case& c : cases) {
        WriteFileBytes(PathOf(c.kind), c.line);
        Run(c.kind, [&](CEditDirGridDlg& d) {
            const HWND header = ListView_GetHeader(Grid(d));
            // Starts at 1 to skip the hidden column. Each editor is closed by moving the focus to
            // the grid before the next cell is clicked.
            for (int column = 1; column < Header_GetItemCount(header); ++column) {
                if (c.kind == DirectoryKind::Operations && column == 2)
                    continue;  // the type combo
                ClickCell(d, 0, column);
                const HWND editor = Editor(d);
                ASSERT_NE(editor, nullptr) << static_cast<int>(c.kind) << " column " << column;
                const bool right = (::GetWindowLongPtrW(editor, GWL_STYLE) & ES_RIGHT) != 0;
                const bool expected = std::find(c.right.begin(), c.right.end(), column) != c.right.end();
                EXPECT_EQ(right, expected) << static_cast<int>(c.kind) << " column " << column;
                ::SetFocus(Grid(d));
                Pump(d);
            }
            Close(d);
        });
    }
    // Opening and leaving a cell without typing counts as no change, so neither an edit message
    // nor a close question may appear.
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(GridEditorTest, SemicolonOrLineBreakNeverEntersACell)
{
    const std::wstring path = PathOf(DirectoryKind::Wares);
    WriteFileBytes(path, Ansi("100;Молоко;4601\r\n"));
    // The two things a directory line cannot hold inside a field: its separator and a line break.
    for (const wchar_t* typed : {L"Молоко; 1л", L"две\r\nстроки"}) {
        m_boxes.clear();
        Run(DirectoryKind::Wares, [&](CEditDirGridDlg& d) {
            // The text is set directly in the editor to stand for a paste. Setting text in this
            // way leaves an edit control marked as unmodified, so the modify flag is switched on
            // by hand afterwards.
            ClickCell(d, 0, 2);
            ::SetWindowTextW(Editor(d), typed);  // pasted text
            ::SendMessageW(Editor(d), EM_SETMODIFY, TRUE, 0);
            PressKey(Editor(d), VK_RETURN);
            Pump(d);
            EXPECT_EQ(Cell(d, 0, 2), L"Молоко");
            ::SetFocus(Grid(d));
            Pump(d);
            Close(d);
        });
        // One box in all: Enter reports the character and the old text stays. The loss of focus
        // that follows does not report it again, and closing finds nothing to save.
        ASSERT_EQ(m_boxes.size(), 1u) << "no close question: nothing changed";
        EXPECT_EQ(m_boxes[0].text, L"Недопустимый символ в ячейке: ';' или перевод строки");
        EXPECT_EQ(m_boxes[0].caption, L"Dravlink");
        EXPECT_EQ(m_boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    }
    EXPECT_EQ(ReadFileBytes(path), Ansi("100;Молоко;4601\r\n"));
}

TEST_F(GridEditorTest, TypeColumnOffersTheProjectsTypes)
{
    AddOperationType(3, L"Отгрузка");
    AddOperationType(4, L"Приемка");
    const std::wstring path = PathOf(DirectoryKind::Operations);
    WriteFileBytes(path, Ansi("1;3;Отгрузка со склада;1;2001\r\n2;4;Приемка товара;1;2002\r\n"));
    Run(DirectoryKind::Operations, [&](CEditDirGridDlg& d) {
        ClickCell(d, 0, 2);
        const HWND combo = TypeCombo(d);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(::SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
        EXPECT_EQ(TextOf(combo), L"Отгрузка");
        ::SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
        // A longer wait than usual, so that the opened list is on screen when the picture is
        // taken.
        Pump(d, 200);
        testing_support::SavePaintedScreenshot(d, L"grid-operations");
        EXPECT_EQ(testing_support::LayoutProblems(d), std::vector<std::wstring>{});
        ::SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
        PressKey(combo, VK_DOWN);
        Pump(d);
        ::SetFocus(Grid(d));
        Pump(d);
        EXPECT_FALSE(::IsWindow(combo));
        EXPECT_EQ(Cell(d, 0, 2), L"Приемка");
        Press(d, IDOK);
        Close(d);
    });
    EXPECT_EQ(ReadFileBytes(path), Ansi("1;4;Отгрузка со склада;1;2001\r\n2;4;Приемка товара;1;2002\r\n"));
}

TEST_F(GridEditorTest, WaresEditScreenshot)
{
    std::string content;
    // Codes run from 1001 to 1030. A row whose number divides by 5 has a fourth field, the others
    // end after three, so the picture shows both kinds.
    for (int i = 1; i <= 30; ++i)
        content += std::to_string(1000 + i) + ";Товар номер " + std::to_string(i) + ";46012345" +
                   std::to_string(10000 + i) + (i % 5 == 0 ? ";list" : "") + "\r\n";
    WriteFileBytes(PathOf(DirectoryKind::Wares), Ansi(content));
    Run(DirectoryKind::Wares, [&](CEditDirGridDlg& d) {
        ClickCell(d, 2, 2);
        TypeText(Editor(d), L"Молоко 3,2% 1л");
        Pump(d, 200);
        testing_support::SavePaintedScreenshot(d, L"grid-wares");
        EXPECT_EQ(testing_support::LayoutProblems(d), std::vector<std::wstring>{});
        ::SetFocus(Grid(d));
        Pump(d);
        // The cell was edited for the picture, so there is a question on closing; No drops the
        // edit.
        Close(d, IDNO);
    });
    EXPECT_EQ(m_rowCount, 30);
}

TEST_F(GridEditorTest, DeletionAsksAfterTheRowIsShownSelected)
{
    for (int answer : {IDNO, IDYES}) {
        WriteFileBytes(PathOf(DirectoryKind::Addresses), "1;a;x\r\n2;b;y\r\n3;c;z\r\n");
        m_boxes.clear();
        bool selectionShownWhenAsked = false;
        Run(DirectoryKind::Addresses, [&](CEditDirGridDlg& d) {
            ClickCell(d, 1, 2);
            ::SetFocus(Grid(d));
            Pump(d);
            // ClickCell only opens the cell's editor, so the row to delete is selected by hand.
            ListView_SetItemState(Grid(d), 1, LVIS_SELECTED, LVIS_SELECTED);
            // Replaces the fixture's responder in order to look at the grid at the moment of the
            // question. It refers to the dialog and to locals of this test, so it is replaced
            // again below while those still exist.
            framework::SetMessageBoxResponder([&](HWND, const std::wstring& text, const std::wstring& caption, UINT flags) {
                m_boxes.push_back({text, caption, flags});
                // Without this style a list hides its selection when it loses the focus to a box,
                // and the operator could not see which row is meant. The dialog is expected to set
                // it for the question and to take it off afterwards.
                selectionShownWhenAsked = (::GetWindowLongPtrW(Grid(d), GWL_STYLE) & LVS_SHOWSELALWAYS) != 0;
                return answer;
            });
            Press(d, IDC_GRID_DELETE);
            EXPECT_EQ(::GetWindowLongPtrW(Grid(d), GWL_STYLE) & LVS_SHOWSELALWAYS, 0);
            if (answer == IDYES) {
                EXPECT_EQ(Rows(d), 2);
                // Row 1 held identifier 2. After its deletion the row with identifier 3 moves up
                // to index 1 and becomes the selected one.
                EXPECT_EQ(Cell(d, 1, 1), L"3");
                EXPECT_EQ(SelectedRow(d), 1);
            } else {
                EXPECT_EQ(Rows(d), 3);
            }
            framework::SetMessageBoxResponder([&](HWND, const std::wstring& text, const std::wstring& caption, UINT flags) {
                m_boxes.push_back({text, caption, flags});
                return IDNO;
            });
            Press(d, IDCANCEL);
        });
        ASSERT_GE(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, L"Будет удалена выбранная строка в таблице!\nПродолжить?");
        EXPECT_EQ(m_boxes[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
        EXPECT_TRUE(selectionShownWhenAsked);
        EXPECT_EQ(m_boxes.size(), answer == IDYES ? 2u : 1u) << "the close question only after a deletion";
        EXPECT_EQ(m_rowCount, answer == IDYES ? 2 : 3);
    }
}

TEST_F(GridEditorTest, JournalIsReadOnlyAndItsFileGoesOnlyAfterYes)
{
    SetJournalId(true);
    const std::wstring path = PathOf(DirectoryKind::Journal);
    const std::string journal = "17;4601234567893;2;1;1;1;501;100;15.12.2026 10:00:00;\n"
                                "18;4601234567800;1;1;1;1;501;101;15.12.2026 10:01:00;\n";
    WriteFileBytes(path, journal);
    // No comes first, for two reasons. The file has to survive for the second pass, and Close
    // leaves an unused Yes in the queue, because the journal asks nothing on closing. A No queued
    // behind that leftover would not be the next answer taken.
    for (int answer : {IDNO, IDYES}) {
        m_boxes.clear();
        Run(DirectoryKind::Journal, [&](CEditDirGridDlg& d) {
            ASSERT_EQ(Rows(d), 2);
            EXPECT_EQ(Cell(d, 1, 1), L"18");
            EXPECT_EQ(Cell(d, 1, 9), L"15.12.2026 10:01:00");
            ClickCell(d, 0, 2);
            EXPECT_EQ(Editor(d), nullptr);
            EXPECT_FALSE(Enabled(d, IDC_GRID_ADD));
            EXPECT_FALSE(Enabled(d, IDC_GRID_DELETE));
            EXPECT_TRUE(Enabled(d, IDC_GRID_CLEAR));
            if (answer == IDNO) {
                testing_support::SavePaintedScreenshot(d, L"grid-journal");
                EXPECT_EQ(testing_support::LayoutProblems(d), std::vector<std::wstring>{});
            }
            // Clearing a journal deletes its file at once, after the question, unlike a directory,
            // whose file changes only on saving. That is why there is nothing left to ask on
            // closing.
            ClearAnswering(d, answer);
            EXPECT_EQ(Rows(d), answer == IDYES ? 0 : 2);
            EXPECT_EQ(Enabled(d, IDC_GRID_CLEAR), answer != IDYES);
            Close(d);
        });
        ASSERT_EQ(m_boxes.size(), 1u) << "no close question for the journal";
        EXPECT_EQ(m_boxes[0].text, L"Вы уверены, что хотите удалить файл журнала?");
        EXPECT_EQ(m_boxes[0].caption, L"Внимание");
        EXPECT_EQ(m_boxes[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
        EXPECT_EQ(::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES, answer == IDNO);
    }
}

TEST_F(GridEditorTest, CsvImportTriesTheCommaAndReloadsTheFileOnFailure)
{
    struct Case {
        const char* name;
        std::string csv;
        std::vector<int> answers;
        std::vector<std::wstring> boxes;
        std::vector<std::wstring> firstRow;
        bool modified;
        // The file after closing with Yes to the save question (UTF-8 here): imports are
        // saved with the directory's own separator.
        std::string saved;
    };
    const std::wstring success = L"Импорт произведен успешно!";
    const std::wstring header = L"В первой строке файла в поле «ID исполнителя» не число, а «ID исполнителя».\nЭто "
                                L"строка заголовков столбцов? Пропустить её?\n\nДа - пропустить первую строку.\n"
                                L"Нет - импортировать её как запись.";
    const std::string headerFile = Ansi("ID исполнителя;Наименование;Штрихкод\r\n7;Сидоров;700\r\n");
    const Case cases[] = {
        {"comma file, Yes", Ansi("7,Сидоров,700\r\n8,Козлов,800\r\n"), {IDYES}, {kCommaQuestion, success},
         {L"7", L"Сидоров", L"700"}, true, "7;Сидоров;700\r\n8;Козлов;800\r\n"},
        {"comma file, No", Ansi("7,Сидоров,700\r\n"), {IDNO}, {kCommaQuestion, Refused(1, kTooFewFields)},
         {L"1", L"Иванов", L"100"}, false, "1;Иванов;100\r\n"},
        {"semicolon in a field", Ansi("7,Сидоров,700\r\n8,Иванов; И.И.,100\r\n"), {IDYES},
         {kCommaQuestion, RefusedTwice(1, kTooFewFields, 2, kUnwritable)}, {L"1", L"Иванов", L"100"}, false,
         "1;Иванов;100\r\n"},
        // the line that is wrong in the file's own separator stays named after the comma attempt
        {"quoted semicolon on line 2", Ansi("1;Петров;100\r\n2;\"Пет;рова\";200\r\n"), {IDYES},
         {kCommaQuestion, RefusedTwice(2, kUnwritable, 1, kUnwritable)}, {L"1", L"Иванов", L"100"}, false,
         "1;Иванов;100\r\n"},
        {"UTF-8 with quotes", "\xEF\xBB\xBF" "9;\"Ким \"\"мл.\"\", Ан\";900\r\n", {}, {success},
         {L"9", L"Ким \"мл.\", Ан", L"900"}, true, "9;Ким \"мл.\", Ан;900\r\n"},
        // what spreadsheet programs save: UTF-8 without the byte-order mark
        {"UTF-8 without the mark", "7;Петрова;700\r\n", {}, {success}, {L"7", L"Петрова", L"700"}, true,
         "7;Петрова;700\r\n"},
        {"line break inside quotes", "9,\"Ким,900\r\nмл.\",1\r\n", {IDYES},
         {kCommaQuestion, RefusedTwice(1, kTooFewFields, 1, kOpenQuote)}, {L"1", L"Иванов", L"100"}, false,
         "1;Иванов;100\r\n"},
        {"empty lines skipped, short line named", Ansi("7;Сидоров;700\r\n\r\n8;Козлов\r\n"), {IDNO},
         {kCommaQuestion, Refused(3, kTooFewFields)}, {L"1", L"Иванов", L"100"}, false, "1;Иванов;100\r\n"},
        {"trailing empty line", Ansi("7;Сидоров;700\r\n\r\n"), {}, {success}, {L"7", L"Сидоров", L"700"}, true,
         "7;Сидоров;700\r\n"},
        {"header skipped", headerFile, {IDYES}, {header, success}, {L"7", L"Сидоров", L"700"}, true,
         "7;Сидоров;700\r\n"},
        {"header kept", headerFile, {IDNO}, {header, success}, {L"ID исполнителя", L"Наименование", L"Штрихкод"}, true,
         "ID исполнителя;Наименование;Штрихкод\r\n7;Сидоров;700\r\n"},
    };
    const std::wstring path = PathOf(DirectoryKind::Employees);
    const std::string onDisk = Ansi("1;Иванов;100\r\n");
    m_chosenFile = m_folder + L"import.csv";
    for (const Case& c : cases) {
        WriteFileBytes(path, onDisk);
        WriteFileBytes(m_chosenFile, c.csv);
        m_boxes.clear();
        // Replaces whatever the case before left over; a refused import leaves its closing Yes
        // unused.
        m_answers.assign(c.answers.begin(), c.answers.end());
        Run(DirectoryKind::Employees, [&](CEditDirGridDlg& d) {
            Press(d, IDC_GRID_IMPORT);
            std::vector<std::wstring> row;
            for (int column = 1; column <= 3; ++column)
                row.push_back(Cell(d, 0, column));
            // After a refused import the first row is the one from the directory file again, so
            // nothing of a partly read import stays in the grid.
            EXPECT_EQ(row, c.firstRow) << c.name;
            m_answers.assign({IDYES});
            Press(d, IDCANCEL);
        });
        std::vector<std::wstring> texts;
        for (const Box& box : m_boxes)
            texts.push_back(box.text);
        std::vector<std::wstring> expected = c.boxes;
        // A successful import counts as a change, so closing asks about it. A refused one brings
        // back the file's own rows, and closing then asks nothing.
        if (c.modified)
            expected.push_back(L"Сохранить последние изменения?");
        EXPECT_EQ(texts, expected) << c.name;
        EXPECT_EQ(ReadFileBytes(path), Ansi(c.saved)) << c.name;
    }
    ASSERT_FALSE(m_dialogRequests.empty());
    EXPECT_EQ(m_dialogRequests[0].filter, L"Текстовые Файлы csv *.csv)| *.csv||");
    EXPECT_TRUE(m_dialogRequests[0].fileMustExist);
    EXPECT_EQ(m_dialogRequests[0].pathCharacters, 2048u);
}

// While a question of the editor is on screen, its buttons take no click: "Сохранить"
// behind the close question, "Импорт csv..." behind the comma question of an import.
TEST_F(GridEditorTest, WhileABoxIsShownTheWindowsButtonsDoNothing)
{
    const struct {
        const char* name;
        int trigger;
        int clicked;
        int answer;
        const wchar_t* question;
    } cases[] = {
        {"editor", IDCANCEL, IDOK, IDNO, L"Сохранить последние изменения?"},
        {"CSV import", IDC_GRID_IMPORT, IDC_GRID_IMPORT, IDNO, kCommaQuestion},
    };
    const std::wstring path = PathOf(DirectoryKind::Employees);
    const std::string onDisk = Ansi("1;Иванов;100\r\n");
    m_chosenFile = m_folder + L"import.csv";
    WriteFileBytes(m_chosenFile, Ansi("7,Сидоров,700\r\n"));
    for (const auto& c : cases) {
        WriteFileBytes(path, onDisk);
        m_boxes.clear();
        testing_support::BoxOverWindow seen;
        Run(DirectoryKind::Employees, [&](CEditDirGridDlg& d) {
            // An added row makes the grid differ from its file; without it closing would ask
            // nothing, and there would be no box to click behind. The import case needs no such
            // step, because its comma file brings up the question by itself.
            if (c.trigger == IDCANCEL)
                Press(d, IDC_GRID_ADD);
            {
                // Kept in a block of its own so that the result is copied out and the watch is
                // gone before the dialog is closed below.
                testing_support::CBoxOverWindowWatch watch(d.GetHandle(), c.clicked, c.answer);
                Press(d, c.trigger);
                seen = watch.Result();
            }
            m_answers.assign({IDNO});
            Press(d, IDCANCEL);
        });
        EXPECT_EQ(seen.boxText, c.question) << c.name;
        EXPECT_FALSE(seen.windowEnabled) << c.name;
        EXPECT_FALSE(seen.clickReached) << c.name;
        EXPECT_EQ(seen.boxesAskedByClick, 0) << c.name;
        EXPECT_EQ(ReadFileBytes(path), onDisk) << c.name;
    }
}

TEST_F(GridEditorTest, FailedSavesKeepTheFileAndTheWindow)
{
    const std::wstring path = PathOf(DirectoryKind::Employees);
    const std::string old = Ansi("1;Иванов;100\r\n");
    WriteFileBytes(path, old);
    Run(DirectoryKind::Employees, [&](CEditDirGridDlg& d) {
        // Gives the grid something to save. The file is then opened with no sharing, so other
        // attempts to open it fail until the handle is closed.
        Press(d, IDC_GRID_ADD);
        // Another program holds the file open without sharing it.
        const HANDLE lock = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(lock, INVALID_HANDLE_VALUE);
        Press(d, IDOK);
        // Queued after the first failure message, which would otherwise have taken it; this Yes
        // belongs to the save question on closing.
        m_answers.push_back(IDYES);
        Press(d, IDCANCEL);
        EXPECT_TRUE(d.IsWindow()) << "a failed save on closing keeps the window";
        ::CloseHandle(lock);
        Close(d, IDNO);
    });
    // The failure message of the save button, the save question, the failure message on closing,
    // which has a different text and icon, and the save question again after the lock is gone,
    // answered No.
    ASSERT_EQ(m_boxes.size(), 4u);
    EXPECT_EQ(m_boxes[0].text, L"Не удалось сохранить справочник!");
    EXPECT_EQ(m_boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(m_boxes[1].text, L"Сохранить последние изменения?");
    EXPECT_EQ(m_boxes[2].text, L"Ошибка! Не удалось сохранить!");
    EXPECT_EQ(m_boxes[2].flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(m_rowCount, 2) << "the grid's rows, saved or not";
}

TEST_F(GridEditorTest, MissingDataFolderGivesAnEmptyGridThatCannotBeSaved)
{
    // Points the paths at a folder that was never created. Opening shows an empty grid without a
    // message, since a missing file is no error, and the failed save must not create the folder
    // either.
    SetProjectPaths(m_folder + L"elsewhere\\shop.kvc");
    Run(DirectoryKind::Documents, [&](CEditDirGridDlg& d) {
        EXPECT_EQ(Rows(d), 0);
        Press(d, IDC_GRID_ADD);
        Press(d, IDOK);
        Close(d, IDNO);
    });
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].text, L"Не удалось сохранить справочник!");
    EXPECT_EQ(::GetFileAttributesW((m_folder + L"elsewhere").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Escape in a cell editor ends that edit only: the cell keeps its text, nothing counts as
// changed and the grid stays; Escape then on the grid closes the dialog without a question.
TEST_F(GridEditorTest, EscapeInACellEditorCancelsItsEditAndKeepsTheGrid)
{
    AddOperationType(3, L"Отгрузка");
    AddOperationType(4, L"Приемка");
    const std::wstring path = PathOf(DirectoryKind::Operations);
    const std::string content = Ansi("1;3;Отгрузка со склада;1;2001\r\n");
    const struct {
        const char* name;
        int column;
    } cases[] = {{"typed text", 3}, {"another type chosen", 2}};
    for (const auto& c : cases) {
        WriteFileBytes(path, content);
        m_boxes.clear();
        const INT_PTR result = Run(DirectoryKind::Operations, [&](CEditDirGridDlg& d) {
            // Column 3 is a text cell and column 2 the type list, so both kinds of cell editor are
            // covered by the same steps.
            ClickCell(d, 0, c.column);
            const HWND editor = c.column == 2 ? TypeCombo(d) : Editor(d);
            ASSERT_NE(editor, nullptr) << c.name;
            if (c.column == 2)
                PressKey(editor, VK_DOWN);
            else
                TypeText(editor, L"Возврат");
            Pump(d);
            PressKey(editor, VK_ESCAPE);
            Pump(d);
            // In a dialog Escape normally means Cancel, so a cell editor that let the key through
            // would close the whole window. Stopping here keeps the later checks from using a grid
            // that no longer exists.
            ASSERT_TRUE(::IsWindow(Grid(d))) << c.name;
            EXPECT_FALSE(::IsWindow(editor)) << c.name;
            EXPECT_EQ(::GetFocus(), Grid(d)) << c.name;
            EXPECT_EQ(Cell(d, 0, 2), L"Отгрузка") << c.name;
            EXPECT_EQ(Cell(d, 0, 3), L"Отгрузка со склада") << c.name;
            EXPECT_EQ(Rows(d), 1) << c.name;
            PressKey(Grid(d), VK_ESCAPE);
            Pump(d);
        });
        EXPECT_EQ(result, IDCANCEL) << c.name << ": Escape on the grid closes the dialog";
        EXPECT_TRUE(m_boxes.empty()) << c.name << ": nothing changed, nothing to ask";
        EXPECT_EQ(ReadFileBytes(path), content) << c.name;
    }
}

// The close box, Alt+F4, Escape and "Закрыть" all store the cell being edited first, as
// its focus loss would, and then ask the close question.
TEST_F(GridEditorTest, EveryWayOfClosingStoresTheOpenCellThenAsks)
{
    AddOperationType(3, L"Отгрузка");
    AddOperationType(4, L"Приемка");
    const std::wstring path = PathOf(DirectoryKind::Operations);
    const std::string content = Ansi("1;3;Отгрузка со склада;1;2001\r\n");
    // Posted, so that the command arrives through the dialog's message loop, as a real click on
    // the close box does, and not from inside the script's own call.
    const std::function<void(const CEditDirGridDlg&, HWND)> closeBox = [](const CEditDirGridDlg& d, HWND) {
        d.PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);  // what a click on the close box sends
    };
    // The keys go to the cell editor because it has the focus and would receive them from the
    // keyboard; the dialog has to close from there.
    const std::function<void(const CEditDirGridDlg&, HWND)> altF4 = [](const CEditDirGridDlg&, HWND editor) {
        ::PostMessageW(editor, WM_SYSKEYDOWN, VK_F4, 0x20000001);
        ::PostMessageW(editor, WM_SYSKEYUP, VK_F4, 0xE0000001);
    };
    const std::function<void(const CEditDirGridDlg&, HWND)> closeButton = [](const CEditDirGridDlg& d, HWND) {
        d.SendDlgItemMessage(IDCANCEL, BM_CLICK);
    };
    // Enter stores the text and leaves the editor open; its Escape closes it, the next one the dialog.
    const std::function<void(const CEditDirGridDlg&, HWND)> enterThenEscape = [](const CEditDirGridDlg& d,
                                                                                 HWND editor) {
        PressKey(editor, VK_RETURN);
        Pump(d);
        PressKey(editor, VK_ESCAPE);
        Pump(d);
        PressKey(Grid(d), VK_ESCAPE);
    };
    const struct {
        const char* name;
        int column;  // 2: the type list, 3: the name
        std::function<void(const CEditDirGridDlg&, HWND)> close;
        int answer;
        std::string saved;  // UTF-8 here
    } cases[] = {
        {"close box", 3, closeBox, IDYES, "1;3;Возврат;1;2001\r\n"},
        {"close box on the type list", 2, closeBox, IDYES, "1;4;Отгрузка со склада;1;2001\r\n"},
        {"Alt+F4", 3, altF4, IDYES, "1;3;Возврат;1;2001\r\n"},
        {"Alt+F4, not saved", 3, altF4, IDNO, "1;3;Отгрузка со склада;1;2001\r\n"},
        {"Закрыть", 3, closeButton, IDYES, "1;3;Возврат;1;2001\r\n"},
        {"Enter, then Escape twice", 3, enterThenEscape, IDYES, "1;3;Возврат;1;2001\r\n"},
    };
    for (const auto& c : cases) {
        WriteFileBytes(path, content);
        m_boxes.clear();
        // One answer for the one question expected. If a case asked twice, the second box would
        // get the default Yes and show up in the list of texts.
        m_answers.assign({c.answer});
        const INT_PTR result = Run(DirectoryKind::Operations, [&](CEditDirGridDlg& d) {
            ClickCell(d, 0, c.column);
            const HWND editor = c.column == 2 ? TypeCombo(d) : Editor(d);
            ASSERT_NE(editor, nullptr) << c.name;
            // In the type list Down moves from type 3 to type 4. In the text cell the whole text
            // is selected first, so that the typed name replaces the old one instead of being
            // added to it.
            if (c.column == 2) {
                PressKey(editor, VK_DOWN);
            } else {
                ::SendMessageW(editor, EM_SETSEL, 0, -1);
                TypeText(editor, L"Возврат");
            }
            Pump(d);
            c.close(d, editor);
            Pump(d);
        });
        EXPECT_EQ(result, IDCANCEL) << c.name;
        std::vector<std::wstring> texts;
        for (const Box& box : m_boxes)
            texts.push_back(box.text);
        // A single close question and nothing else. The edit that was still open must already
        // count as a change, or there would be no question at all.
        EXPECT_EQ(texts, std::vector<std::wstring>{L"Сохранить последние изменения?"}) << c.name;
        EXPECT_EQ(ReadFileBytes(path), Ansi(c.saved)) << c.name;
    }
}

// "-" deletes the row that the grid shows selected, whatever was clicked or added before;
// with no row selected it does nothing at all.
TEST_F(GridEditorTest, DeletionTakesTheRowTheGridShowsSelected)
{
    const std::wstring path = PathOf(DirectoryKind::Addresses);
    m_chosenFile = m_folder + L"import.csv";
    WriteFileBytes(m_chosenFile, "7;g;x\r\n8;h;y\r\n9;i;z\r\n");
    // A click on a cell: the list selects the row, the dialog opens the cell's editor.
    const auto click = [](const CEditDirGridDlg& d, int row) {
        ListView_SetItemState(Grid(d), row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ClickCell(d, row, 2);
        ::SetFocus(Grid(d));
        Pump(d);
    };
    const struct {
        const char* name;
        std::function<void(const CEditDirGridDlg&)> before;
        bool asked;
        std::vector<std::wstring> ids;  // column 1 after "-"
    } cases[] = {
        {"arrow keys after a click",
         [&](const CEditDirGridDlg& d) {
             click(d, 0);
             PressKey(Grid(d), VK_DOWN);
             PressKey(Grid(d), VK_DOWN);
             Pump(d);
         },
         true, {L"1", L"2", L"4"}},
        {"arrow key after adding a row",
         [&](const CEditDirGridDlg& d) {
             Press(d, IDC_GRID_ADD);
             PressKey(Grid(d), VK_UP);
             Pump(d);
         },
         true, {L"1", L"2", L"3", L"5"}},
        {"nothing selected", [](const CEditDirGridDlg&) {}, false, {L"1", L"2", L"3", L"4"}},
        {"a click, then an import", [&](const CEditDirGridDlg& d) {
             click(d, 1);
             Press(d, IDC_GRID_IMPORT);
         },
         false, {L"7", L"8", L"9"}},
    };
    for (const auto& c : cases) {
        WriteFileBytes(path, "1;a;x\r\n2;b;y\r\n3;c;z\r\n4;d;w\r\n");
        m_boxes.clear();
        m_answers.clear();  // the deletion question gets Yes
        int questions = 0;
        std::vector<std::wstring> ids;
        Run(DirectoryKind::Addresses, [&](CEditDirGridDlg& d) {
            c.before(d);
            // Boxes from the preparation, such as the success message of an import, are left out
            // of the count.
            const size_t before = m_boxes.size();
            if (&c == &cases[0]) {
                // The picture of the row asked about, taken while the question is shown.
                m_whenAsked = [&d] {
                    testing_support::SavePaintedScreenshot(d, L"grid-delete");
                    EXPECT_EQ(testing_support::LayoutProblems(d), std::vector<std::wstring>{});
                };
            }
            Press(d, IDC_GRID_DELETE);
            // The hook refers to the dialog and is meant for the deletion question only, so it is
            // removed before the close question appears and before the dialog goes away.
            m_whenAsked = nullptr;
            for (size_t i = before; i < m_boxes.size(); ++i)
                questions += m_boxes[i].text == L"Будет удалена выбранная строка в таблице!\nПродолжить?";
            for (int row = 0; row < Rows(d); ++row)
                ids.push_back(Cell(d, row, 1));
            Close(d, IDNO);
        });
        EXPECT_EQ(questions, c.asked ? 1 : 0) << c.name;
        EXPECT_EQ(ids, c.ids) << c.name;
    }
}

// Rows keep the type identifier they were read with, also when another type has the same
// name; only a row whose type cell changed takes the identifier of its new name.
TEST_F(GridEditorTest, RowsKeepTheirTypeUnlessTheTypeCellChanged)
{
    AddOperationType(3, L"Приемка");
    // Two types with one name: a name looked up on saving could not tell 3 from 4. Each row must
    // therefore carry the identifier it was read with.
    AddOperationType(4, L"Приемка");  // a project renamed so before renames were refused
    AddOperationType(5, L"Отгрузка");
    AddOperationType(6, L"Возврат");
    const std::wstring path = PathOf(DirectoryKind::Operations);
    WriteFileBytes(path, Ansi("1;3;Склад;1;2001\r\n2;4;Магазин;1;2002\r\n3;5;Рампа;1;2003\r\n"));
    Run(DirectoryKind::Operations, [&](CEditDirGridDlg& d) {
        ClickCell(d, 2, 3);  // an unrelated edit
        TypeText(Editor(d), L"Рампа 2");
        PressKey(Editor(d), VK_RETURN);
        Pump(d);
        ClickCell(d, 1, 2);  // Tab through the type of type 4's row, unchanged
        PressKey(TypeCombo(d), VK_TAB);
        Pump(d);
        ClickCell(d, 0, 2);  // type 3's row becomes "Возврат"
        // Selecting an entry with CB_SETCURSEL does not send the notification that a choice by
        // hand would, so CBN_SELCHANGE is sent separately. It goes to the grid because the list is
        // the grid's child.
        const HWND combo = TypeCombo(d);
        ASSERT_NE(combo, nullptr);
        ::SendMessageW(combo, CB_SETCURSEL, ::SendMessageW(combo, CB_FINDSTRINGEXACT, -1,
                                                           reinterpret_cast<LPARAM>(L"Возврат")), 0);
        ::SendMessageW(Grid(d), WM_COMMAND, MAKEWPARAM(IDC_INPLACE_COMBO, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(combo));
        ::SetFocus(Grid(d));
        Pump(d);
        EXPECT_EQ(Cell(d, 0, 2), L"Возврат");
        EXPECT_EQ(Cell(d, 1, 2), L"Приемка");
        Close(d, IDYES);
    });
    // Row 1 takes 6, the identifier of its new name; row 2 keeps 4 after the Tab through its type
    // cell; row 3 keeps 5, since only its name was edited.
    EXPECT_EQ(ReadFileBytes(path), Ansi("1;6;Склад;1;2001\r\n2;4;Магазин;1;2002\r\n3;5;Рампа 2;1;2003\r\n"));
}

}  // namespace
