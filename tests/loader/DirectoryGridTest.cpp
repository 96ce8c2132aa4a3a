/*
 * Checks CDirectoryGrid against real files in a temporary folder, with no window involved. A
 * typical test writes raw bytes, builds a grid through the fixture, loads the file, changes rows,
 * and then compares both the grid's state and the exact bytes on disk. The grid reaches the
 * outside world through callbacks: type lookups given at construction and questions given to a
 * save. These callbacks read and write the fixture's members, so a test can switch an answer after
 * the grid exists and afterwards see what was asked.
 */
#include "TestFiles.h"
#include "loader/DirectoryGrid.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Row = std::vector<std::wstring>;

// The operation types of a project: 3 "Приемка" and 4 "Приемка" (a name twice), 6 "Возврат".
const std::map<std::wstring, std::wstring> kTypes = {{L"3", L"Приемка"}, {L"4", L"Приемка"}, {L"6", L"Возврат"}};

// Taken before the other program's write is simulated, so that SetLastWriteTime can put the same
// time back afterwards.
FILETIME LastWriteTime(const std::wstring& path)
{
    FILETIME written{};
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ::GetFileTime(file, nullptr, nullptr, &written);
    ::CloseHandle(file);
    return written;
}

void SetLastWriteTime(const std::wstring& path, const FILETIME& written)
{
    // FILE_WRITE_ATTRIBUTES is the access SetFileTime needs; the null creation and access times
    // leave those two as they are.
    const HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ::SetFileTime(file, nullptr, nullptr, &written);
    ::CloseHandle(file);
}

// The flags and counters below start fresh for each test, because gtest builds a new fixture
// object per test. Within one test they add up, so a test that loops over cases has to clear
// m_asked itself.
class DirectoryGridTest : public TempFolderTest {
protected:
    // The lambdas hold this and not copies of the flags, so setting m_lookupsFail after a grid was
    // built still takes effect. It also means that no grid may outlive the fixture.
    CDirectoryGrid::TypeLookups Lookups()
    {
        CDirectoryGrid::TypeLookups lookups;
        lookups.nameOf = [this](const std::wstring& id, std::wstring& name) {
            // Counted before the failure check, so a lookup that throws is counted as well.
            ++m_nameLookups;
            if (m_lookupsFail)
                throw CDirectoryGrid::LookupFailure();
            const auto found = kTypes.find(id);
            // An unknown identifier, such as the 9 used below, gives false and leaves name
            // untouched.
            if (found == kTypes.end())
                return false;
            name = found->second;
            return true;
        };
        // The map is walked in key order and the first match wins, so "Приемка" gives 3 and never
        // 4. A grid that turned the name of a type 4 row back into an identifier would therefore
        // write 3, which the edit test would notice.
        lookups.idOf = [this](const std::wstring& name, std::wstring& id) {
            if (m_lookupsFail)
                throw CDirectoryGrid::LookupFailure();
            for (const auto& type : kTypes) {
                if (type.second == name) {
                    id = type.first;
                    return true;
                }
            }
            return false;
        };
        return lookups;
    }

    CDirectoryGrid Grid(DirectoryKind kind, bool journalId = false) { return CDirectoryGrid(kind, journalId, Lookups()); }

    // Questions answered as the test says, and counted.
    CDirectoryGrid::SaveQuestions Questions()
    {
        // Both callbacks record the question with a prefix before answering, so a test can check
        // which question came, for which path and in what order.
        CDirectoryGrid::SaveQuestions questions;
        questions.replaceUnread = [this](const std::wstring& path) {
            m_asked.push_back(L"unread " + path);
            return m_replaceUnread;
        };
        // The returned path is where the save goes; an empty one means that nothing is written.
        questions.targetAfterChange = [this](const std::wstring& path) {
            m_asked.push_back(L"changed " + path);
            return m_targetAfterChange;
        };
        return questions;
    }

    // Reads as many fields as the grid has columns, so a short line shows up with empty cells at
    // its end. The row has to exist, as the index is not checked.
    static Row Cells(const CDirectoryGrid& grid, int row)
    {
        Row cells;
        for (int field = 0; field < grid.ColumnCount(); ++field)
            cells.push_back(grid.Rows()[row][field]);
        return cells;
    }

    int m_nameLookups = 0;
    bool m_lookupsFail = false;
    bool m_replaceUnread = false;
    // Empty by default, which is the answer that cancels the save.
    std::wstring m_targetAfterChange;
    std::vector<std::wstring> m_asked;
};

// What a file gives the grid; a file the grid could not read stays as it was.
TEST_F(DirectoryGridTest, LoadGivesTheRowsAndTheirCountOrNoneForABadFile)
{
    // A row count of -1 stands for a file that was not read, as opposed to 0 for one that was read
    // and holds no rows. Blank lines make no row, but ";;" makes one with three empty fields.
    const struct {
        const char* name;
        const char* content;  // nullptr: no file
        DirectoryReadResult result;
        int rows;
        int rowCount;
    } cases[] = {
        {"missing file", nullptr, DirectoryReadResult::NotOpened, 0, -1},
        {"zero bytes", "", DirectoryReadResult::Read, 0, 0},
        {"blank lines in the middle and at the end", "1;a;b\r\n\r\n2;c;d\r\n\r\n", DirectoryReadResult::Read, 2, 2},
        {"1500-byte line", nullptr, DirectoryReadResult::FormatError, 0, -1},
        {"two fields", "1;a;b\r\n2;c\r\n", DirectoryReadResult::FormatError, 0, -1},
        {"only separators", ";;\r\n", DirectoryReadResult::Read, 1, 1},
    };
    // Four bytes of "1;x;" and 1496 letters make 1500 bytes before the line break.
    const std::string longLine = "1;x;" + std::string(1496, 'a') + "\r\n";
    const std::wstring path = Path(L"shop_authors.ux4");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::DeleteFileW(path.c_str());
        // The long line is computed, so it cannot stand in the table as a literal. A null content
        // with the result FormatError selects it, and a null content with another result means
        // that no file is written at all.
        const std::string content = c.content ? c.content : (c.result == DirectoryReadResult::FormatError ? longLine : "");
        const bool there = c.content || c.result == DirectoryReadResult::FormatError;
        if (there)
            WriteBytes(path, content);
        // Employees have three columns, which is why "2;c" is one field short in the two-field
        // case.
        CDirectoryGrid grid = Grid(DirectoryKind::Employees);
        EXPECT_EQ(grid.Load(path, ';'), c.result);
        EXPECT_EQ(static_cast<int>(grid.Rows().size()), c.rows);
        EXPECT_EQ(grid.RowCount(), c.rowCount);
        // Neither a successful nor a failed load counts as an edit. The checks after this one show
        // that loading also leaves the bytes alone and does not create a file that was not there.
        EXPECT_FALSE(grid.IsModified());
        if (there)
            EXPECT_EQ(ReadBytes(path), content);
        else
            EXPECT_EQ(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

// "+" numbers after the highest identifier where the kind numbers its rows, and only there.
TEST_F(DirectoryGridTest, NewRowsContinueTheHighestIdentifier)
{
    const struct {
        const char* name;
        DirectoryKind kind;
        const char* content;
        // Runs between the load and the new row; nullptr adds the row straight to what was read.
        std::function<void(CDirectoryGrid&)> before;
        Row newRow;
    } cases[] = {
        {"empty operations", DirectoryKind::Operations, "", nullptr, {L"1", L"", L"", L"1", L"", L""}},
        {"wares stay empty", DirectoryKind::Wares, "100;Молоко;4601\n", nullptr, {L"", L"", L"", L""}},
        {"plan stays empty", DirectoryKind::DocumentPlan, "100;a;1;1\n", nullptr, {L"", L"", L"", L"", L""}},
        {"after the file's highest", DirectoryKind::Documents, "12;a;b;c\n7;d;e;f\n", nullptr, {L"13", L"", L"", L""}},
        {"after an edited identifier", DirectoryKind::Employees, "1;a;b\n",
         [](CDirectoryGrid& grid) { ASSERT_TRUE(grid.Edit(0, 0, L"50")); }, {L"51", L"", L""}},
        {"an edited ware code numbers nothing", DirectoryKind::Wares, "1;a;b\n",
         [](CDirectoryGrid& grid) { ASSERT_TRUE(grid.Edit(0, 0, L"50")); }, {L"", L"", L"", L""}},
        {"clearing starts again at 1", DirectoryKind::Addresses, "40;a;b\n", [](CDirectoryGrid& grid) { grid.Clear(); },
         {L"1", L"", L""}},
    };
    const std::wstring path = Path(L"directory.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, Ansi(c.content));
        CDirectoryGrid grid = Grid(c.kind);
        ASSERT_EQ(grid.Load(path, ';'), DirectoryReadResult::Read);
        if (c.before)
            c.before(grid);
        // AddRow returns the index of the row it appended, so it must equal the size of the rows
        // less one.
        const int added = grid.AddRow();
        EXPECT_EQ(added, static_cast<int>(grid.Rows().size()) - 1);
        EXPECT_EQ(Cells(grid, added), c.newRow);
        EXPECT_EQ(grid.RowCount(), added + 1);
        EXPECT_TRUE(grid.IsModified());
        EXPECT_EQ(ReadBytes(path), Ansi(c.content)) << "nothing is written before a save";
    }
}

// A cell never takes ';', CR or LF; an operations row keeps the type identifier it was read
// with unless its type cell changes, also where another type has the same name.
TEST_F(DirectoryGridTest, EditsRefuseWhatALineCannotCarryAndKeepTheTypesTheyDidNotChange)
{
    const std::wstring path = Path(L"shop_opers.ux3");
    // Types 3 and 4 share a name and type 9 is unknown to kTypes, so the three rows cover an
    // ambiguous, a plain and an unresolvable type.
    WriteBytes(path, Ansi("1;3;Склад;1;2001\r\n2;4;Магазин;1;2002\r\n3;9;Рампа;1;2003\r\n"));
    CDirectoryGrid grid = Grid(DirectoryKind::Operations);
    ASSERT_EQ(grid.Load(path, ';'), DirectoryReadResult::Read);
    // The identifier 9 has no name, so the cell shows the placeholder text, and the sixth cell is
    // empty because the line has five fields.
    EXPECT_EQ(Cells(grid, 2), (Row{L"3", CDirectoryFile::kUnknownOperationType, L"Рампа", L"1", L"2003", L""}));
    // One text has the separator, one a CR LF and one a bare LF; written to the file, each would
    // split the line into other fields or rows.
    for (const wchar_t* refused : {L"Склад; 1", L"две\r\nстроки", L"a\nb"}) {
        EXPECT_FALSE(grid.Edit(0, 2, refused));
        EXPECT_EQ(grid.Rows()[0][2], L"Склад");
    }
    // Rows 0 to 2 exist, so 3 is the first index past the end, as ColumnCount() is for the columns
    // below.
    EXPECT_FALSE(grid.Edit(3, 0, L"7")) << "no such row";
    EXPECT_FALSE(grid.Edit(0, grid.ColumnCount(), L"7")) << "no such column";
    EXPECT_FALSE(grid.IsModified());

    EXPECT_TRUE(grid.Edit(2, 2, L"Рампа 2"));
    // Setting the cell to the name it already shows must not go through idOf, which would answer
    // 3.
    EXPECT_TRUE(grid.Edit(1, 1, L"Приемка")) << "the same type name: the row keeps type 4";
    EXPECT_TRUE(grid.Edit(0, 1, L"Возврат"));
    EXPECT_TRUE(grid.IsModified());
    EXPECT_EQ(grid.Save(path, Questions()), CDirectoryGrid::SaveOutcome::Saved);
    EXPECT_FALSE(grid.IsModified());
    // The second line still carries 4, the first has the 6 looked up for "Возврат", and the third
    // loses its unknown 9 and is written with an empty type.
    EXPECT_EQ(ReadBytes(path), Ansi("1;6;Склад;1;2001\r\n2;4;Магазин;1;2002\r\n3;;Рампа 2;1;2003\r\n"));
    // The file is as the grid read it, so the save has no reason to ask.
    EXPECT_TRUE(m_asked.empty());
}

// Each type is asked for once per read, however many rows carry it.
TEST_F(DirectoryGridTest, ATypeIsLookedUpOncePerRead)
{
    const std::wstring path = Path(L"shop_opers.ux3");
    // Four rows but two distinct types, 3 and 6, hence two lookups per read.
    WriteBytes(path, "1;3;a\r\n2;3;b\r\n3;6;c\r\n4;3;d\r\n");
    CDirectoryGrid grid = Grid(DirectoryKind::Operations);
    ASSERT_EQ(grid.Load(path, ';'), DirectoryReadResult::Read);
    EXPECT_EQ(m_nameLookups, 2);
    ASSERT_EQ(grid.Load(path, ';'), DirectoryReadResult::Read);
    // Two from the first read and two from the second: names found by one read are not reused in
    // the next, so a renamed type shows up after loading again.
    EXPECT_EQ(m_nameLookups, 4) << "a new read asks again";
}

// A lookup that cannot answer fails the read as an unreadable file (which is then not saved
// over unasked) and fails a save without touching the file.
TEST_F(DirectoryGridTest, ALookupThatCannotAnswerFailsTheReadOrTheSave)
{
    const std::wstring path = Path(L"shop_opers.ux3");
    const std::string content = "1;3;a\r\n";
    WriteBytes(path, content);
    m_lookupsFail = true;
    CDirectoryGrid grid = Grid(DirectoryKind::Operations);
    // The file exists and is well formed; the failing lookup alone makes the read count as not
    // opened.
    EXPECT_EQ(grid.Load(path, ';'), DirectoryReadResult::NotOpened);
    EXPECT_TRUE(grid.Rows().empty());
    EXPECT_EQ(grid.RowCount(), -1);
    // Adding a row gives the grid something to save. As m_replaceUnread is still false, the save
    // asks, is told no and writes nothing.
    grid.AddRow();
    EXPECT_EQ(grid.Save(path, Questions()), CDirectoryGrid::SaveOutcome::NotSaved);
    EXPECT_EQ(m_asked, std::vector<std::wstring>{L"unread " + path});

    m_lookupsFail = false;
    // A second grid that did read the file, so its save gets past the unread question and reaches
    // the lookup of the changed type.
    CDirectoryGrid read = Grid(DirectoryKind::Operations);
    ASSERT_EQ(read.Load(path, ';'), DirectoryReadResult::Read);
    ASSERT_TRUE(read.Edit(0, 1, L"Возврат"));
    // Fails from here on, after the load and the edit: the save has to turn "Возврат" into an
    // identifier and cannot.
    m_lookupsFail = true;
    EXPECT_EQ(read.Save(path, Questions()), CDirectoryGrid::SaveOutcome::Failed);
    EXPECT_TRUE(read.IsModified());
    // The old bytes are still there, so the identifiers have to be known before the file is
    // replaced.
    EXPECT_EQ(ReadBytes(path), content);
}

// A file the grid could not read is replaced only after the question, answered Yes; once
// replaced, the file is the grid's and no more question comes.
TEST_F(DirectoryGridTest, AFileThatCouldNotBeReadIsReplacedOnlyWhenTheOperatorConfirms)
{
    const std::wstring path = Path(L"shop_authors.ux4");
    // The second line has two fields instead of three, which refuses the whole file, including its
    // good first line.
    const std::string damaged = Ansi("1;Иванов;100\r\n2;Петров\r\n");
    WriteBytes(path, damaged);
    CDirectoryGrid grid = Grid(DirectoryKind::Employees);
    EXPECT_EQ(grid.Load(path, ';'), DirectoryReadResult::FormatError);
    grid.AddRow();
    EXPECT_EQ(grid.Save(path, Questions()), CDirectoryGrid::SaveOutcome::NotSaved);
    EXPECT_EQ(ReadBytes(path), damaged);
    EXPECT_TRUE(grid.IsModified());
    // The count goes from -1 after the failed load to 1 with the added row, and the refused save
    // does not take it back.
    EXPECT_EQ(grid.RowCount(), 1) << "the rows stay";

    m_replaceUnread = true;
    EXPECT_EQ(grid.Save(path, Questions()), CDirectoryGrid::SaveOutcome::Saved);
    // This second save asks nothing: m_asked ends with two entries, one from the refused save and
    // one from the confirmed one.
    EXPECT_EQ(grid.Save(path, Questions()), CDirectoryGrid::SaveOutcome::Saved);
    // The failed load left no rows, so numbering started at 1, and nothing of the damaged file
    // survives.
    EXPECT_EQ(ReadBytes(path), "1;;\r\n");
    EXPECT_EQ(m_asked, (std::vector<std::wstring>{L"unread " + path, L"unread " + path}));
    EXPECT_FALSE(grid.IsModified());
}

// Another program writes the file while the grid has it (same size and, for one case, the
// same last-write time): a save asks where to write, and writes there, or nowhere; the rows
// stay whatever the answer.
TEST_F(DirectoryGridTest, SavingOverAFileAnotherProgramChangedAsksWhereToWrite)
{
    const std::wstring path = Path(L"shop_authors.ux4");
    const std::wstring other = Path(L"employees-mine.ux4");
    // "Петров" is as long as "Иванов" and 22 as long as 11, so the file keeps its size when these
    // bytes replace the loaded ones.
    const std::string theirs = Ansi("1;Петров;22\r\n");
    const std::string ours = Ansi("1;Иванов;11\r\n2;;\r\n");
    const struct {
        const char* name;
        bool sameTime;  // the other program keeps the last-write time
        std::wstring target;
        CDirectoryGrid::SaveOutcome outcome;
        // Refers to one of the two strings above, which outlive the table.
        const std::string& inFile;
        bool otherWritten;
    } cases[] = {
        {"overwrite", false, path, CDirectoryGrid::SaveOutcome::Saved, ours, false},
        {"overwrite, same time", true, path, CDirectoryGrid::SaveOutcome::Saved, ours, false},
        {"cancel", false, L"", CDirectoryGrid::SaveOutcome::NotSaved, theirs, false},
        {"another name", false, other, CDirectoryGrid::SaveOutcome::Saved, theirs, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, Ansi("1;Иванов;11\r\n"));
        ::DeleteFileW(other.c_str());
        m_asked.clear();
        CDirectoryGrid grid = Grid(DirectoryKind::Employees);
        ASSERT_EQ(grid.Load(path, ';'), DirectoryReadResult::Read);
        grid.AddRow();
        // Read after the load and before the other program's write, which would move it on.
        const FILETIME written = LastWriteTime(path);
        WriteBytes(path, theirs);
        // With the time put back, neither size nor last-write time tells the two versions apart,
        // so the save has to notice the change by other means.
        if (c.sameTime)
            SetLastWriteTime(path, written);
        m_targetAfterChange = c.target;
        EXPECT_EQ(grid.Save(path, Questions()), c.outcome);
        EXPECT_EQ(m_asked, std::vector<std::wstring>{L"changed " + path});
        EXPECT_EQ(grid.RowCount(), 2);
        // A save under another name counts as saved and clears the flag, though the original file
        // keeps the other program's bytes; a cancelled one leaves the edits pending.
        EXPECT_EQ(grid.IsModified(), c.outcome != CDirectoryGrid::SaveOutcome::Saved);
        EXPECT_EQ(ReadBytes(path), c.inFile);
        EXPECT_EQ(::GetFileAttributesW(other.c_str()) != INVALID_FILE_ATTRIBUTES, c.otherWritten);
        if (c.otherWritten) {
            EXPECT_EQ(ReadBytes(other), ours);
        }
    }
}

// An import replaces the rows, widens the grid to the widest line and asks about a first
// line without a number where the kind has an integer identifier; a refused import names
// its line and changes nothing that counts as an edit.
TEST_F(DirectoryGridTest, ImportsAskAboutAHeaderLineAndWidenTheGrid)
{
    const std::wstring csv = Path(L"import.csv");
    std::vector<std::wstring> asked;
    // Makes a callback with a fixed answer. The answer is captured by value, since the parameter
    // is gone once this lambda has returned, while the list is shared by reference.
    const auto answer = [&](bool drop) {
        return [&asked, drop](const std::wstring& heading, const std::wstring& id) {
            asked.push_back(heading + L"|" + id);
            return drop;
        };
    };
    // The first line has three fields and the second five, so the grid grows to five columns.
    WriteBytes(csv, Ansi("ID исполнителя;Наименование;Штрихкод\r\n7;Сидоров;700;x;y\r\n"));
    for (bool drop : {true, false}) {
        asked.clear();
        CDirectoryGrid grid = Grid(DirectoryKind::Employees);
        ASSERT_TRUE(grid.Import(csv, ';', answer(drop)));
        // The callback gets the heading of the identifier column and the text found there; in this
        // file both are the same words.
        EXPECT_EQ(asked, std::vector<std::wstring>{L"ID исполнителя|ID исполнителя"});
        EXPECT_EQ(grid.RowCount(), drop ? 1 : 2);
        EXPECT_EQ(grid.Rows()[0][0], drop ? L"7" : L"ID исполнителя");
        EXPECT_TRUE(grid.IsModified());
        EXPECT_EQ(grid.ColumnCount(), 5);
        EXPECT_EQ(grid.Heading(2), L"Штрихкод");
        // Columns beyond the kind's own get a numbered heading that counts from 1, so index 4 is
        // "#5".
        EXPECT_EQ(grid.Heading(4), L"Поле #5");
        EXPECT_EQ(grid.FieldCount(), 5);
    }

    asked.clear();
    WriteBytes(csv, "Code;Name;Barcode\r\n");
    CDirectoryGrid wares = Grid(DirectoryKind::Wares);
    // The callback would agree to drop the line, so the empty list shows that it was not called.
    ASSERT_TRUE(wares.Import(csv, ';', answer(true)));
    EXPECT_TRUE(asked.empty()) << "a ware code is no number";

    WriteBytes(csv, "7;a;b\r\n8;c\r\n");
    CDirectoryGrid refused = Grid(DirectoryKind::Employees);
    EXPECT_FALSE(refused.Import(csv, ';', answer(true)));
    EXPECT_EQ(refused.Refusal().reason, ReadRefusal::Reason::TooFewFields);
    EXPECT_EQ(refused.Refusal().line, 2);
    EXPECT_FALSE(refused.IsModified());
}

// The journal is read only: no edit, row or save; only its file can go, and with it the rows.
TEST_F(DirectoryGridTest, TheJournalIsReadOnlyAndItsFileGoesOnlyWhenItCan)
{
    const std::wstring path = Path(L"journal.txt");
    WriteBytes(path, "17;4601234567893;2;1;1;1;501;100;15.12.2026 10:00:00;\n\n");
    CDirectoryGrid journal = Grid(DirectoryKind::Journal, true);
    EXPECT_EQ(journal.Heading(0), L"id");
    ASSERT_EQ(journal.Load(path, ';'), DirectoryReadResult::Read);
    ASSERT_EQ(journal.RowCount(), 1);
    EXPECT_FALSE(journal.Edit(0, 1, L"x"));
    EXPECT_FALSE(journal.DeleteRow(0));
    EXPECT_EQ(journal.AddRow(), -1);
    // Clear returns nothing, so the unchanged row count is what shows that it was refused.
    journal.Clear();
    EXPECT_EQ(journal.RowCount(), 1);
    EXPECT_FALSE(journal.Import(path, ';', nullptr));
    EXPECT_EQ(journal.Save(path, Questions()), CDirectoryGrid::SaveOutcome::Failed);
    EXPECT_FALSE(journal.IsModified());

    {
        // Another program holds the file open without sharing it.
        const HANDLE lock = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        // Without the lock the refusal below would prove nothing, so the test stops here if the
        // file could not be opened.
        ASSERT_NE(lock, INVALID_HANDLE_VALUE);
        EXPECT_FALSE(journal.DeleteJournalFile(path));
        // The rows go together with the file, so a failed delete has to keep them.
        EXPECT_EQ(journal.RowCount(), 1);
        ::CloseHandle(lock);
    }
    EXPECT_TRUE(journal.DeleteJournalFile(path));
    EXPECT_EQ(journal.RowCount(), 0);
    EXPECT_EQ(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(journal.DeleteJournalFile(path)) << "a journal that is not there is gone";
    EXPECT_FALSE(journal.IsModified());
}

// A save writes every column of the grid and counts them as the fields; rows deleted are gone
// from the file, and an empty path writes nothing.
TEST_F(DirectoryGridTest, SavesWriteEveryColumnAndNoPathWritesNothing)
{
    const std::wstring path = Path(L"shop_opers.ux3");
    // The lines end in a bare LF and the first has three fields against seven in the second; the
    // widest line sets the field count.
    WriteBytes(path, Ansi("5;3;Отгрузка\n6;9;Возврат;2;77;;x7\n"));
    CDirectoryGrid grid = Grid(DirectoryKind::Operations);
    ASSERT_EQ(grid.Load(path, ';'), DirectoryReadResult::Read);
    EXPECT_EQ(grid.FieldCount(), 7);
    EXPECT_EQ(grid.Heading(6), L"Поле #7");
    EXPECT_EQ(grid.Rows()[0][1], L"Приемка");
    EXPECT_FALSE(grid.DeleteRow(2));
    EXPECT_FALSE(grid.IsModified());
    EXPECT_EQ(grid.Save(path, Questions()), CDirectoryGrid::SaveOutcome::Saved);
    // The short row is filled up to seven fields, so "Отгрузка" is followed by four separators.
    // Line ends become CR LF, and the unknown type 9 is written as empty.
    EXPECT_EQ(ReadBytes(path), Ansi("5;3;Отгрузка;;;;\r\n6;;Возврат;2;77;;x7\r\n"));
    EXPECT_EQ(grid.FieldCount(), 7);

    EXPECT_TRUE(grid.DeleteRow(0));
    // An empty path is a failure, not a refusal by the operator: nothing is asked and the deletion
    // stays unsaved until the next save.
    EXPECT_EQ(grid.Save(L"", Questions()), CDirectoryGrid::SaveOutcome::Failed);
    EXPECT_TRUE(grid.IsModified());
    EXPECT_EQ(grid.Save(path, Questions()), CDirectoryGrid::SaveOutcome::Saved);
    EXPECT_EQ(ReadBytes(path), Ansi("6;;Возврат;2;77;;x7\r\n"));
    EXPECT_TRUE(m_asked.empty());
}

}  // namespace
