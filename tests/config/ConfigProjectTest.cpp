/*
 * Checks how a configuration project lives on disk and in memory, using real SQLite files in a
 * test folder. A project is created or opened from its file, edited in a temporary working copy,
 * and written back by a save, so most tests change the working copy and then look at the file, the
 * flags or the message boxes. The template has to be open before a project can be created, and the
 * fixture sees to that. Where a test inspects the project file through a connection of its own, it
 * closes the project first. Later tests cover durability, a writer running at the same time, and
 * page and parameter edits made without a window.
 */
#include "settings/Paths.h"
#include "sqlite/SQLiteStatement.h"
#include "tests/config/ProjectTestSupport.h"
#include "util/CodePage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace SQLite3;
using testsupport::Query;
using testsupport::Single;
using Rows = std::vector<std::vector<std::wstring>>;

namespace {

// Opens the program's own template for every test but no project; a test creates one when it needs
// it. The row counts and default values expected below come from that template.
class ProjectTest : public testsupport::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(m_project.OpenTemplate(Paths().programFolder + L"KorvanetFMT.db"));
    }

    // Uses EXPECT because an ASSERT can't be used in a function that returns a value. If creation
    // fails, the path is returned all the same and the test goes on.
    std::wstring Create(const std::wstring& name)
    {
        const std::wstring path = m_folder.File(name);
        EXPECT_TRUE(m_project.CreateProject(path));
        return path;
    }

    // This is the working copy, so a change made through it isn't in the project file until a save
    // succeeds.
    CSQLiteConnection& Work() { return m_project.WorkConnection(); }

    // Writes the rows directly, with the id also serving as the display position. The id is pasted
    // into the SQL text and must be a plain number; the name is bound and may contain quotes.
    void AddOperationType(const std::wstring& id, const std::wstring& name)
    {
        Work().Exec(L"INSERT INTO SortOrderOperTypes(n, OperType) VALUES(" + id + L", '" + id + L"')");
        // Creates the row that the UPDATE below renames; in the reverse order the new name would
        // be lost without an error.
        m_project.InsertDefaultParams(L"listparams_operation", id);
        CSQLiteStatement rename(Work(), L"UPDATE ParamsValue SET value = ?1 WHERE OperTypeID = ?2 AND "
                                        L"place_id = 'listparams_operation' AND param_id = 'oper_type'");
        rename.BindText(1, name);
        rename.BindText(2, id);
        rename.StepAll();
    }

    void SetUploadJournalId(const wchar_t* value)
    {
        // Deleting first means there is at most one row afterwards, whatever the previous case
        // left behind.
        Work().Exec(L"DELETE FROM ParamsValue WHERE param_id = 'p_upload_journal_id'");
        if (!value)
            return;
        // The first column gets the text 'NULL', the mark of a global parameter, and not an SQL
        // null.
        CSQLiteStatement insert(Work(), L"INSERT INTO ParamsValue VALUES('NULL', 'listparams_options', "
                                        L"'p_upload_journal_id', ?1)");
        insert.BindText(1, value);
        insert.StepAll();
    }

    CConfigProject m_project;
};

// Takes the connection as a parameter so that the same expectations can be applied to the working
// copy and to the saved file.
void ExpectNewProjectContent(CSQLiteConnection& db)
{
    // Global pages only, in the order of the page walk: a node table's own pages first,
    // then the pages below them; operation type pages get no rows.
    const Rows places = Query(db, L"SELECT place_id, count(*) FROM ParamsValue GROUP BY place_id ORDER BY min(rowid)").rows;
    // Each pair is a parameter list and its number of rows. Sorting by the smallest rowid gives
    // the order in which the lists were first inserted, so the test also fails if the pages are
    // walked in another order.
    const Rows expectedPlaces = {
        {L"listparams_options", L"5"},       {L"listparams_scanner", L"3"},        {L"listparams_sound", L"3"},
        {L"listparams_screen", L"3"},        {L"listparams_exchange", L"2"},       {L"listparams_journal", L"3"},
        {L"listparams_security", L"2"},      {L"listparams_journal_cleanup", L"2"}, {L"listparams_symbologies", L"6"},
        {L"listparams_weight_barcode", L"3"}, {L"listparams_exchange_paths", L"2"},
    };
    EXPECT_EQ(places, expectedPlaces);
    EXPECT_EQ(Single(db, L"SELECT count(*) FROM ParamsValue WHERE OperTypeID <> 'NULL'"), L"0");
    EXPECT_EQ(Query(db, L"SELECT param_id, value FROM ParamsValue WHERE param_id IN ('p_site_name', "
                        L"'p_upload_journal_id', 'p_journal_keep_days', 'p_path_data') ORDER BY param_id")
                  .rows,
              (Rows{{L"p_journal_keep_days", L"3"},
                    {L"p_path_data", L"\\Application\\Pelvor\\Data"},
                    {L"p_site_name", L"Склад №1"},
                    {L"p_upload_journal_id", L"0"}}));
    EXPECT_EQ(Single(db, L"SELECT count(*) FROM SortOrderOperTypes"), L"0");
    // The query has no ORDER BY, so the rows are compared as SQLite reads them from the table, and
    // 7 standing before 6 is part of the expectation.
    EXPECT_EQ(Query(db, L"SELECT point_id, point_name FROM ChoiceNames").rows,
              (Rows{{L"1", L"Операции"},
                    {L"2", L"Исполнители"},
                    {L"3", L"Адреса"},
                    {L"4", L"Документы"},
                    {L"5", L"Товары"},
                    {L"7", L"Информация"},
                    {L"6", L"Журнал"},
                    {L"8", L"Настройки"},
                    {L"9", L"Удаление шк"},
                    {L"10", L"Отчет факт/план"}}));
    // This table differs from ChoiceNames: 6 comes before 7, there is no row 9, and only row 8
    // names a target. The typeof column makes sure that the ids are stored as numbers and not as
    // text.
    EXPECT_EQ(Query(db, L"SELECT id, name, target, typeof(id) FROM m_mainmenu").rows,
              (Rows{{L"1", L"Операции", L"", L"integer"},
                    {L"2", L"Исполнители", L"", L"integer"},
                    {L"3", L"Адреса", L"", L"integer"},
                    {L"4", L"Документы", L"", L"integer"},
                    {L"5", L"Товары", L"", L"integer"},
                    {L"6", L"Журнал", L"", L"integer"},
                    {L"7", L"Информация", L"", L"integer"},
                    {L"8", L"Настройки", L"m_configmenu", L"integer"},
                    {L"10", L"Отчет факт/план", L"", L"integer"}}));
}

TEST_F(ProjectTest, ANewProjectHoldsExactlyTheFourTablesWithTheirDefaultRows)
{
    const std::wstring path = m_folder.File(L"shop.kvc");
    // The path is already taken by a file that isn't even a database, so creation must replace it
    // rather than open it and add tables.
    testsupport::WriteBytes(path, "an older project that is replaced");
    ASSERT_TRUE(m_project.CreateProject(path));
    EXPECT_FALSE(m_project.IsModified());
    EXPECT_EQ(m_project.ProjectPath(), path);
    ExpectNewProjectContent(Work());

    // The first check read the working copy; closing the project lets the second one read what
    // really reached the file.
    m_project.Close();
    // The names are expected in byte order, which puts capitals before small letters and
    // m_mainmenu last.
    EXPECT_EQ(testsupport::TableNames(path),
              (std::vector<std::wstring>{L"ChoiceNames", L"ParamsValue", L"SortOrderOperTypes", L"m_mainmenu"}));
    CSQLiteConnection file(L"sqlite_dll.dll");
    file.OpenConnection(path);
    ExpectNewProjectContent(file);
}

TEST_F(ProjectTest, TheWorkingCopyIsATemporaryFileThatCloseDeletes)
{
    const std::wstring path = Create(L"shop.kvc");
    // Closing the new project makes the next steps start from the file, as they would in a later
    // run.
    m_project.Close();
    // A missing file is reported by the return value, whereas a file that is no database raises an
    // exception.
    EXPECT_FALSE(m_project.OpenProject(m_folder.File(L"missing.kvc")));
    ASSERT_TRUE(m_project.OpenProject(path));

    // Kept in a local variable because the file is looked for again after the project has been
    // closed.
    const std::wstring copy = m_project.WorkingCopyPath();
    EXPECT_NE(copy.find(L"\\kv_"), std::wstring::npos);
    EXPECT_TRUE(testsupport::FileExists(copy));
    ExpectNewProjectContent(Work());

    m_project.Close();
    EXPECT_FALSE(testsupport::FileExists(copy));
    EXPECT_FALSE(Work().IsOpen());
    // Closing a project leaves the template open, so another project can be opened or created
    // without loading it again.
    EXPECT_TRUE(m_project.TemplateConnection().IsOpen());
    EXPECT_TRUE(testsupport::FileExists(path));
}

TEST_F(ProjectTest, AFileThatIsNoDatabaseFailsToOpenAndLeavesNothingOpen)
{
    const std::wstring broken = m_folder.File(L"broken.kvc");
    // The content matters: SQLite accepts an empty file as an empty database, but 4096 bytes
    // without its header are refused with code 26, SQLITE_NOTADB.
    testsupport::WriteBytes(broken, std::string(4096, 'x'));
    try {
        m_project.OpenProject(broken);
        FAIL() << "opened a file that is no database";
    } catch (const CSQLiteException& error) {
        EXPECT_EQ(error.Code(), 26);
    }
    // The exception must not leave a half-open working copy behind; both the connection and the
    // stored path have to be cleared.
    EXPECT_FALSE(Work().IsOpen());
    EXPECT_EQ(m_project.WorkingCopyPath(), L"");

    // The same object goes on to create and open a good project, which shows that the failure left
    // nothing in the way.
    const std::wstring good = Create(L"good.kvc");
    m_project.Close();
    EXPECT_TRUE(m_project.OpenProject(good));
}

TEST_F(ProjectTest, ModifiedFlagRoundTrip)
{
    Create(L"shop.kvc");
    EXPECT_FALSE(m_project.IsModified());
    m_project.SetModified();
    EXPECT_TRUE(m_project.IsModified());
    EXPECT_TRUE(m_project.Save());
    EXPECT_FALSE(m_project.IsModified());

    // A template parameter the project lacks is added with its default and flags the project.
    Work().Exec(L"DELETE FROM ParamsValue WHERE param_id = 'p_scan_timeout'");
    // True means that at least one row was added. After the save, the same call finds nothing
    // missing, returns false and leaves the flag alone.
    EXPECT_TRUE(m_project.FillMissingParams(L"listparams_scanner", L"NULL"));
    EXPECT_TRUE(m_project.IsModified());
    EXPECT_EQ(Single(Work(), L"SELECT value FROM ParamsValue WHERE param_id = 'p_scan_timeout'"), L"3");
    EXPECT_TRUE(m_project.Save());
    EXPECT_FALSE(m_project.FillMissingParams(L"listparams_scanner", L"NULL"));
    EXPECT_FALSE(m_project.IsModified());

    // Taken before Close, since the path is needed to open the project again.
    const std::wstring path = m_project.ProjectPath();
    m_project.SetModified();
    m_project.Close();
    ASSERT_TRUE(m_project.OpenProject(path));
    // The flag describes the current session only: the project was closed while modified and still
    // opens as unmodified.
    EXPECT_FALSE(m_project.IsModified());
}

TEST_F(ProjectTest, AFailureInTheMiddleOfASaveLeavesTheProjectFileByteIdentical)
{
    const std::wstring path = Create(L"shop.kvc");
    // The project file gains a view whose name a later table of the working copy takes:
    // the save fails after it has already replaced the earlier tables.
    m_project.Close();
    {
        // The view is made through a separate connection while the project is closed, so it exists
        // in the file before the working copy is taken.
        CSQLiteConnection file(L"sqlite_dll.dll");
        file.OpenConnection(path);
        file.Exec(L"CREATE VIEW zz_last AS SELECT 1");
    }
    ASSERT_TRUE(m_project.OpenProject(path));
    Work().Exec(L"CREATE TABLE zz_last(a)");
    Work().Exec(L"UPDATE ParamsValue SET value = 'Склад №2' WHERE param_id = 'p_site_name'");
    Work().Exec(L"DELETE FROM m_mainmenu");
    m_project.SetModified();
    // Read after the edits, which shows along the way that they are still confined to the working
    // copy; only the failing save lies between this reading and the next.
    const std::string before = testsupport::ReadBytes(path);

    // A failed save returns false and shows a message, unlike OpenProject on a damaged file, which
    // throws.
    EXPECT_FALSE(m_project.Save());

    EXPECT_EQ(testsupport::ReadBytes(path), before);
    // The flag has to survive the failure, or the edits would look saved although the file doesn't
    // have them.
    EXPECT_TRUE(m_project.IsModified());
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].caption, L"Error SQLite.[]");
    // The working copy keeps the edits.
    EXPECT_EQ(Single(Work(), L"SELECT value FROM ParamsValue WHERE param_id = 'p_site_name'"), L"Склад №2");
}

TEST_F(ProjectTest, SaveAsMovesTheProjectToTheNewFileAndLeavesTheOldOne)
{
    const std::wstring oldPath = Create(L"old.kvc");
    const std::string oldBytes = testsupport::ReadBytes(oldPath);
    // The edit is never saved to the old file, so the unchanged bytes below prove that SaveAs
    // writes to the new one only.
    Work().Exec(L"UPDATE ParamsValue SET value = 'Новый' WHERE param_id = 'p_site_name'");
    m_project.SetModified();

    const std::wstring newPath = m_folder.File(L"new.kvc");
    ASSERT_TRUE(m_project.SaveAs(newPath));
    EXPECT_EQ(m_project.ProjectPath(), newPath);
    EXPECT_FALSE(m_project.IsModified());
    EXPECT_EQ(testsupport::ReadBytes(oldPath), oldBytes);

    // A second edit checks that a later plain Save also follows the new path and not just the
    // SaveAs call itself.
    Work().Exec(L"UPDATE ParamsValue SET value = 'Ещё новее' WHERE param_id = 'p_site_name'");
    ASSERT_TRUE(m_project.Save());
    m_project.Close();
    EXPECT_EQ(testsupport::ReadBytes(oldPath), oldBytes);
    CSQLiteConnection file(L"sqlite_dll.dll");
    file.OpenConnection(newPath);
    EXPECT_EQ(Single(file, L"SELECT value FROM ParamsValue WHERE param_id = 'p_site_name'"), L"Ещё новее");
}

TEST_F(ProjectTest, AFailedSaveAsStaysWithThePreviousProjectFile)
{
    const std::wstring oldPath = Create(L"old.kvc");
    const std::wstring blocked = m_folder.File(L"blocked.kvc");
    {
        // A view called m_mainmenu occupies the name of a table the save has to write, so SaveAs
        // fails partway.
        CSQLiteConnection file(L"sqlite_dll.dll");
        file.OpenConnection(blocked);
        file.Exec(L"CREATE VIEW m_mainmenu AS SELECT 1");
    }
    EXPECT_FALSE(m_project.SaveAs(blocked));
    EXPECT_EQ(m_project.ProjectPath(), oldPath);
    // The path alone doesn't prove that the connection went back to the old file, so one more edit
    // is saved and then read from there.
    Work().Exec(L"UPDATE ParamsValue SET value = 'После' WHERE param_id = 'p_site_name'");
    ASSERT_TRUE(m_project.Save());
    m_project.Close();
    CSQLiteConnection file(L"sqlite_dll.dll");
    file.OpenConnection(oldPath);
    EXPECT_EQ(Single(file, L"SELECT value FROM ParamsValue WHERE param_id = 'p_site_name'"), L"После");
}

TEST_F(ProjectTest, JournalUploadIdOption)
{
    Create(L"shop.kvc");
    // The option is on when the number at the start of the text isn't zero: '12x' counts as 12 and
    // '-1' is on, while 'abc', '00', an empty text and a missing row all count as zero.
    const struct {
        const wchar_t* value;  // nullptr: no row
        bool enabled;
    } cases[] = {{nullptr, false}, {L"0", false}, {L"", false}, {L"1", true},
                 {L"abc", false}, {L"12x", true}, {L"-1", true}, {L"00", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : L"<no row>");
        SetUploadJournalId(c.value);
        EXPECT_EQ(m_project.IsJournalUploadIdEnabled(), c.enabled);
    }
}

TEST_F(ProjectTest, OperationTypeLookupsTakeAnyTextAsData)
{
    Create(L"shop.kvc");
    AddOperationType(L"1", L"Приход");
    AddOperationType(L"2", L"Приём 'срочный'");
    // If this name were pasted into a query, its condition would hold for every row; here it must
    // be stored and found as ordinary text.
    AddOperationType(L"3", L"x' OR '1'='1");

    // The last id would match every type if it were pasted into the SQL, and 'NULL' marks global
    // rows, which have no type name. Neither may be found.
    const struct {
        std::wstring id;
        bool found;
        std::wstring name;
    } names[] = {{L"1", true, L"Приход"},
                 {L"2", true, L"Приём 'срочный'"},
                 {L"3", true, L"x' OR '1'='1"},
                 {L"4", false, L""},
                 {L"NULL", false, L""},
                 {L"1' OR '1'='1", false, L""}};
    for (const auto& c : names) {
        SCOPED_TRACE(c.id);
        std::wstring name;
        EXPECT_EQ(m_project.GetOperationTypeName(c.id, name), c.found);
        EXPECT_EQ(name, c.name);
    }

    // The reverse lookup distinguishes capitals, so 'приход' doesn't find 'Приход'. The last entry
    // would again match everything if it were treated as SQL.
    const struct {
        std::wstring name;
        bool found;
        std::wstring id;
    } ids[] = {{L"Приход", true, L"1"},
               {L"Приём 'срочный'", true, L"2"},
               {L"x' OR '1'='1", true, L"3"},
               {L"приход", false, L""},
               {L"' OR ''='", false, L""}};
    for (const auto& c : ids) {
        SCOPED_TRACE(c.name);
        std::wstring id;
        EXPECT_EQ(m_project.GetOperationTypeId(c.name, id), c.found);
        EXPECT_EQ(id, c.id);
    }
}

TEST_F(ProjectTest, ParameterValuesOfGlobalPagesAndOfOperationTypes)
{
    Create(L"shop.kvc");
    // Pasted into a statement, this id would end it and drop the table. It is used as a type id
    // through insert, lookup and fill, so each of them is tested with it.
    const std::wstring oddId = L"7'); DROP TABLE ParamsValue; --";
    m_project.InsertDefaultParams(L"listparams_op_quantity", L"5");
    m_project.InsertDefaultParams(L"listparams_op_quantity", oddId);
    // Only type 5 gets 12. The odd id keeps its default 1, so a lookup that ignored the type would
    // give a wrong answer for one of them.
    Work().Exec(L"UPDATE ParamsValue SET value = '12' WHERE OperTypeID = 5 AND param_id = 'op_qty_default'");

    // The misses are of three kinds: a type without rows, a parameter that doesn't exist, and an
    // existing parameter asked for under the wrong list.
    const struct {
        std::wstring list, param, operTypeId;
        bool found;
        std::wstring value;
    } cases[] = {
        {L"listparams_options", L"p_idle_lock_minutes", L"NULL", true, L"10"},
        {L"listparams_options", L"p_idle_lock_minutes", L"5", true, L"10"},  // a global row answers for all
        {L"listparams_op_quantity", L"op_qty_default", L"5", true, L"12"},
        {L"listparams_op_quantity", L"op_qty_default", oddId, true, L"1"},
        {L"listparams_op_quantity", L"op_qty_default", L"6", false, L""},
        {L"listparams_op_quantity", L"no_such_param", L"5", false, L""},
        {L"listparams_options", L"op_qty_default", L"5", false, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.param + L" " + c.operTypeId);
        // Starts with a leftover text so that a miss has to clear the value; an untouched variable
        // would fail the comparison.
        std::wstring value = L"stale";
        EXPECT_EQ(m_project.GetParamValue(c.list, c.param, c.operTypeId, value), c.found);
        EXPECT_EQ(value, c.value);
    }

    // Missing values come back with their defaults, for the odd id as well.
    Work().Exec(L"DELETE FROM ParamsValue WHERE param_id IN ('op_qty_max', 'op_qty_fraction')");
    // Clears the flag left by earlier steps, so that finding it set afterwards can only be the
    // work of FillMissingParams.
    m_project.SetModified(false);
    EXPECT_TRUE(m_project.FillMissingParams(L"listparams_op_quantity", oddId));
    EXPECT_TRUE(m_project.IsModified());
    // The id is bound because its apostrophe would break a query built as text.
    CSQLiteStatement query(Work(), L"SELECT param_id, value FROM ParamsValue WHERE OperTypeID = ?1 ORDER BY param_id");
    query.BindText(1, oddId);
    CSQLiteTable rows;
    query.StepAll(rows);
    EXPECT_EQ(rows.rows, (Rows{{L"op_qty_default", L"1"},
                               {L"op_qty_fraction", L"0"},
                               {L"op_qty_max", L"9999"},
                               {L"op_qty_mode", L"1"}}));
    // The rows were deleted for both types but filled in for one only, so type 5 is left with two
    // of its four.
    EXPECT_EQ(Single(Work(), L"SELECT count(*) FROM ParamsValue WHERE OperTypeID = 5"), L"2");

    // The operation page of the global pages and an empty list table are left alone.
    EXPECT_FALSE(m_project.FillMissingParams(L"listparams_operation", L"NULL"));
    EXPECT_FALSE(m_project.FillMissingParams(L"", L"5"));
    // A refused call must not have written anything either, so the rows are counted as well as the
    // return value checked.
    EXPECT_EQ(Single(Work(), L"SELECT count(*) FROM ParamsValue WHERE place_id = 'listparams_operation'"), L"0");
}

TEST_F(ProjectTest, ProjectNamesWithApostrophesCreateSaveAndOpen)
{
    // The file name has two apostrophes and Cyrillic letters; creating, saving and opening must
    // each cope with it, since an unescaped apostrophe ends a string in SQL.
    const std::wstring path = Create(L"O'Brien's склад.kvc");
    Work().Exec(L"UPDATE ParamsValue SET value = 'x' WHERE param_id = 'p_site_name'");
    ASSERT_TRUE(m_project.Save());
    m_project.Close();
    ASSERT_TRUE(m_project.OpenProject(path));
    EXPECT_EQ(Single(Work(), L"SELECT value FROM ParamsValue WHERE param_id = 'p_site_name'"), L"x");
}

}  // namespace

namespace {

// The project file is written durably; the working copy, a temporary file, need not be.
TEST_F(ProjectTest, TheProjectConnectionSynchronisesFullyAndTheWorkingCopyDoesNot)
{
    const std::wstring path = Create(L"sync.kvc");
    // In SQLite 2 is FULL and 0 is OFF. The setting belongs to a connection and isn't stored in
    // the file, so it is read from the project's own connections, and again after each operation
    // that may set them up anew.
    EXPECT_EQ(Single(m_project.ProjectConnection(), L"PRAGMA synchronous"), L"2");
    EXPECT_EQ(Single(Work(), L"PRAGMA synchronous"), L"0");
    ASSERT_TRUE(m_project.OpenProject(path));
    EXPECT_EQ(Single(m_project.ProjectConnection(), L"PRAGMA synchronous"), L"2");
    EXPECT_EQ(Single(Work(), L"PRAGMA synchronous"), L"0");
    ASSERT_TRUE(m_project.SaveAs(m_folder.File(L"sync-copy.kvc")));
    EXPECT_EQ(Single(m_project.ProjectConnection(), L"PRAGMA synchronous"), L"2");
}

// A command-line run opens the project while a window saves it again and again: every
// working copy it makes holds one whole save, never tables of two saves.
TEST_F(ProjectTest, OpeningWhileAnotherProgramSavesReadsOneWholeSave)
{
    const std::wstring path = Create(L"busy.kvc");
    // Both counters are shared by the two threads, the reader ending the loop through one and the
    // writer reporting progress through the other.
    std::atomic<bool> stop{false};
    std::atomic<int> saves{0};
    std::thread writer([&] {
        // The writer has a connection of its own, so it competes for the file's locks just as a
        // separate program would.
        CSQLiteConnection window(L"sqlite_dll.dll");
        window.OpenConnection(path);
        // Lets a save wait up to two seconds for a reader to finish instead of failing at once.
        window.Exec(L"PRAGMA busy_timeout = 2000");
        for (int round = 1; !stop; ++round) {
            const std::wstring value = std::to_wstring(round);
            try {
                // Takes the write lock before the first change. Both tables then receive the same
                // round number in one transaction, which is what lets the reader recognise a torn
                // copy.
                window.Exec(L"BEGIN IMMEDIATE");
                window.Exec(L"UPDATE ParamsValue SET value = '" + value + L"' WHERE param_id = 'p_site_name'");
                window.Exec(L"UPDATE m_mainmenu SET name = '" + value + L"' WHERE id = 1");
                window.Exec(L"COMMIT");
                // Counted after the commit, so saves that were rolled back aren't included.
                ++saves;
            } catch (const CSQLiteException&) {
                window.Exec(L"ROLLBACK");
            }
        }
        window.CloseConnection();
    });
    int opened = 0;
    int mixed = 0;
    for (int i = 0; i < 60; ++i) {
        // A new project object for each pass, so every opening makes a new working copy, as a
        // separate run would.
        CConfigProject run;
        ASSERT_TRUE(run.OpenTemplate(Paths().programFolder + L"KorvanetFMT.db"));
        try {
            if (!run.OpenProject(path))
                continue;
        } catch (const CSQLiteException& error) {
            ADD_FAILURE() << util::ToCodePage(error.Function() + L": " + error.Message(), CP_UTF8);
            continue;
        }
        ++opened;
        const std::wstring site =
            Single(run.WorkConnection(), L"SELECT value FROM ParamsValue WHERE param_id = 'p_site_name'");
        const std::wstring menu = Single(run.WorkConnection(), L"SELECT name FROM m_mainmenu WHERE id = 1");
        // Before the first save the two rows hold their different defaults, and that pair is
        // accepted. Otherwise they must be equal: a site of '7' with a menu name of '6' means that
        // the copy mixed two saves.
        if (site != menu && !(site == L"Склад №1" && menu == L"Операции"))
            ++mixed;
    }
    // The flag comes before the join, as the writer loops until it sees it. After the join the
    // save count no longer changes.
    stop = true;
    writer.join();
    std::printf("opened %d of 60 while %d saves ran, %d mixed\n", opened, saves.load(), mixed);
    EXPECT_EQ(opened, 60) << "a reader waits for a save to end";
    // Any message shown while opening is a failure too, even if the project opened in the end; its
    // text is added to the test's output.
    for (const testsupport::ShownBox& box : m_boxes.Boxes())
        ADD_FAILURE() << util::ToCodePage(box.caption + L": " + box.text, CP_UTF8);
    // Makes sure the writer really was busy; with hardly any saves, finding no mixed copy would
    // prove nothing.
    EXPECT_GT(saves.load(), 10);
    EXPECT_EQ(mixed, 0);
}

}  // namespace

namespace {

// The pages and the parameter edits come from the project alone, with no window.
TEST_F(ProjectTest, PagesAndParameterEditsNeedNoWindow)
{
    Create(L"shop.kvc");
    std::wstring id;
    // The id is handed back through the second argument and overwritten by the next call. The
    // first type gets id 1, which the parameter edits below rely on.
    ASSERT_TRUE(m_project.AddOperationType(L"Приёмка", id));
    ASSERT_TRUE(m_project.AddOperationType(L"Отгрузка", id));

    // A page that is not taken leaves its pages below out.
    std::vector<std::wstring> pages;
    // The callback's result decides whether the pages below are visited. Each page is noted with
    // two spaces for each level and a star for an operation type, so a single list shows order,
    // depth and kind.
    m_project.ReadPageTree([&](const std::wstring& name, const PageNode& page, int depth) {
        pages.push_back(std::wstring(2 * depth, L' ') + name + (page.IsOperationType() ? L" *" : L""));
        return name != L"Отгрузка" && name != L"Сканер";
    });
    // 'Приёмка' is followed by its eight pages, while 'Сканер' and 'Отгрузка' stand alone because
    // the callback turned them down. Both are listed themselves, since the callback is called
    // before the choice is made.
    const std::vector<std::wstring> expected = {
        L"Общие настройки", L"  Журнал сканирования", L"    Очистка журнала", L"  Доступ", L"Сканер",
        L"Звук и вибрация", L"Экран", L"Обмен данными", L"  Папки на терминале", L"Приёмка *",
        L"  Ввод количества", L"  Подтверждения", L"  Запросы", L"    Документ", L"    Адрес", L"    Исполнитель",
        L"  Контроль плана", L"  Поиск товара", L"Отгрузка *"};
    EXPECT_EQ(pages, expected);

    // The order matters: the refused name comes first and must leave 'Приёмка' in place, then a
    // free name replaces it.
    const struct {
        std::wstring name;
        CConfigProject::StoreOutcome outcome;
        std::wstring stored;
    } cases[] = {
        {L"Отгрузка", CConfigProject::StoreOutcome::NameTaken, L"Приёмка"},
        {L"Приход", CConfigProject::StoreOutcome::Stored, L"Приход"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CConfigProject::StoredValue stored;
        // The name is read back from the project afterwards, so the reported outcome is checked
        // against what was actually stored.
        EXPECT_EQ(m_project.StoreParamValue(L"listparams_operation", L"1", 0, c.name, stored), c.outcome);
        std::wstring name;
        ASSERT_TRUE(m_project.GetOperationTypeName(L"1", name));
        EXPECT_EQ(name, c.stored);
        EXPECT_EQ(stored.renamesType, c.outcome == CConfigProject::StoreOutcome::Stored);
        // The text to show is present only after a successful store; the dash stands for its
        // absence, which an empty string couldn't be told apart from.
        EXPECT_EQ(stored.shown.value_or(L"-"), c.outcome == CConfigProject::StoreOutcome::Stored ? c.name : L"-");
    }
    // A name already taken comes back as an outcome, leaving it to the caller to tell the user.
    EXPECT_TRUE(m_boxes.Boxes().empty()) << "the project itself says nothing";
}

}  // namespace
