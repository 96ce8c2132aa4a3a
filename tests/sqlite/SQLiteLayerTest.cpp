#include "controls/DatabaseErrorBox.h"
#include "sqlite/SQLiteConnection.h"
#include "sqlite/SQLiteFunctions.h"
#include "sqlite/SQLiteStatement.h"
#include "tests/sqlite/AllocationLimit.h"
#include "tests/sqlite/TestSupport.h"
#include "util/DllSearch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <vector>

using namespace SQLite3;
using testsupport::MessageBoxRecorder;
using testsupport::TempFolder;

namespace {

const wchar_t kLibrary[] = L"sqlite_dll.dll";

CSQLiteTable Query(CSQLiteConnection& connection, const std::wstring& sql)
{
    // The statement is a temporary that ends with its line, so it no longer holds the database
    // when the table is returned.
    CSQLiteTable table;
    CSQLiteStatement(connection, sql).StepAll(table);
    return table;
}

// Gives the first cell of the first row. The marker text keeps "no row" apart from a NULL or empty
// value, which both read as an empty string.
std::wstring Single(CSQLiteConnection& connection, const std::wstring& sql)
{
    const CSQLiteTable table = Query(connection, sql);
    return table.rows.empty() ? L"<no row>" : table.rows[0][0];
}

// Runs a query on another thread: it only finishes when the connection's lock is free.
bool QueryFromAnotherThread(CSQLiteConnection& connection)
{
    // The async policy forces a real second thread. A deferred call would run on this thread
    // inside get, where a lock held by this same thread might not be noticed.
    auto done = std::async(std::launch::async, [&connection] { return Single(connection, L"SELECT 1"); });
    // get is reached only once the result is ready, and it rethrows an exception raised by the
    // query on the other thread.
    return done.wait_for(std::chrono::seconds(10)) == std::future_status::ready && done.get() == L"1";
}

class SQLiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs on a
        // connection without its library.
        ASSERT_TRUE(m_db.IsLoaded());
        m_db.OpenConnection(m_folder.File(L"test.db"));
    }

    // Members are destroyed in reverse order, so the connection goes first and the folder is
    // removed after it. The other way round, an open database file would stand in the way of the
    // deletion.
    TempFolder m_folder;
    CSQLiteConnection m_db{kLibrary};
};

// Constructing with an unknown library name must not throw. The failure shows in IsLoaded, and as
// an exception with code -1 once OpenConnection is called.
TEST(SQLiteLibrary, MissingLibraryLeavesTheProgramRunningUntilTheCallerChecks)
{
    CSQLiteConnection connection(L"no_such_sqlite_library.dll");
    EXPECT_FALSE(connection.IsLoaded());
    EXPECT_FALSE(connection.IsOpen());
    try {
        connection.OpenConnection(L"never.db");
        // FAIL records the failure and returns from the test without throwing, so the catch below
        // cannot swallow it.
        FAIL() << "opened without a library";
    } catch (const CSQLiteException& error) {
        EXPECT_EQ(error.Code(), -1);
        EXPECT_EQ(error.Function(), L"OpenConnection");
    }
    EXPECT_FALSE(connection.IsOpen());
}

// While it lives, the current folder and a folder at the front of PATH are folders of its
// own, in which a library may be planted: a DLL of the system copied under another name,
// which loads but is not ours.
class CPlantedFolders {
public:
    CPlantedFolders()
    {
        wchar_t previous[MAX_PATH] = {};
        ::GetCurrentDirectoryW(MAX_PATH, previous);
        m_previousFolder = previous;
        const DWORD length = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
        m_previousPath.resize(length);
        ::GetEnvironmentVariableW(L"PATH", &m_previousPath[0], length);
        m_previousPath.resize(length ? length - 1 : 0);
        EXPECT_TRUE(::SetCurrentDirectoryW(m_current.Path().c_str()));
        ::SetEnvironmentVariableW(L"PATH", (m_onPath.Path() + L";" + m_previousPath).c_str());
    }
    ~CPlantedFolders()
    {
        ::SetEnvironmentVariableW(L"PATH", m_previousPath.c_str());
        ::SetCurrentDirectoryW(m_previousFolder.c_str());
    }
    void InCurrentFolder(const std::wstring& name) { Plant(m_current.Path() + L"\\" + name); }
    void OnPath(const std::wstring& name) { Plant(m_onPath.Path() + L"\\" + name); }

private:
    static void Plant(const std::wstring& path)
    {
        wchar_t system[MAX_PATH] = {};
        ::GetSystemDirectoryW(system, MAX_PATH);
        EXPECT_TRUE(::CopyFileW((std::wstring(system) + L"\\version.dll").c_str(), path.c_str(), FALSE));
    }

    TempFolder m_current;
    TempFolder m_onPath;
    std::wstring m_previousFolder;
    std::wstring m_previousPath;
};

std::wstring ModulePath(HMODULE module)
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(module, path, MAX_PATH);
    return path;
}

std::wstring ProgramFolderFile(const std::wstring& name)
{
    const std::wstring program = ModulePath(nullptr);
    return program.substr(0, program.find_last_of(L'\\') + 1) + name;
}

// A batch runs the program from its own folder: a sqlite_dll.dll planted there, or in a
// folder on PATH, must not be taken for the program's own.
TEST(SQLiteLibrary, IsTheOneInTheProgramsFolderNotInTheCurrentFolderOrOnPath)
{
    std::optional<CSQLiteConnection> connection;
    {
        CPlantedFolders planted;
        planted.InCurrentFolder(kLibrary);
        planted.OnPath(kLibrary);
        connection.emplace(kLibrary);
    }
    EXPECT_TRUE(connection->IsLoaded()) << "a library without SQLite's entry points was loaded";
    EXPECT_EQ(ModulePath(::GetModuleHandleW(ProgramFolderFile(kLibrary).c_str())), ProgramFolderFile(kLibrary));
}

// What the programs call first at start-up, in a process of its own since it holds for the
// rest of the process's life: a DLL by bare name comes from the program's folder or the
// system's, never from the current folder or PATH. The exit code has a bit for each load
// that went wrong.
int RestrictedSearchFailures()
{
    std::vector<HMODULE> loaded;
    {
        CPlantedFolders planted;
        planted.InCurrentFolder(L"dll_search_current.dll");
        planted.OnPath(L"dll_search_path.dll");
        util::RestrictDllSearch();
        for (const wchar_t* name : {L"dll_search_current.dll", L"dll_search_path.dll", L"version.dll", kLibrary})
            loaded.push_back(::LoadLibraryW(name));
    }
    return (loaded[0] ? 1 : 0) | (loaded[1] ? 2 : 0) | (loaded[2] ? 0 : 4) |
           (loaded[3] && ModulePath(loaded[3]) == ProgramFolderFile(kLibrary) ? 0 : 8);
}

TEST(DllSearch, RestrictedToTheProgramsFolderAndTheSystemFolder)
{
    // 1: loaded from the current folder, 2: from PATH, 4: not from the system folder,
    // 8: not from the program's folder.
    EXPECT_EXIT(std::exit(RestrictedSearchFailures()), ::testing::ExitedWithCode(0), "");
}

TEST(SQLiteException, DefaultsAndCopy)
{
    const CSQLiteException defaults;
    EXPECT_EQ(defaults.Code(), -1);
    EXPECT_EQ(defaults.Message(), L"Неизвестная ошибка!");
    EXPECT_EQ(defaults.Function(), L"Неизвестная функция");

    const CSQLiteException original(19, L"UNIQUE constraint failed", L"StepAll()");
    const CSQLiteException copy = original;
    EXPECT_EQ(copy.Code(), 19);
    EXPECT_EQ(copy.Message(), L"UNIQUE constraint failed");
    EXPECT_EQ(copy.Function(), L"StepAll()");
}

// The context only fills the brackets of the caption, and an empty one leaves "[]". The function,
// code and message always go into the text.
TEST(SQLiteException, ReportedAsAnErrorBoxWithItsContextInTheCaption)
{
    struct Case {
        std::wstring context;
        std::wstring caption;
    };
    const Case cases[] = {
        {L"", L"Error SQLite.[]"},
        {L"OpenConfigFile", L"Error SQLite.[OpenConfigFile]"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so the count of one box below covers this case alone.
        MessageBoxRecorder boxes;
        CSQLiteException(5, L"database is locked", L"Exec(step): DELETE FROM t").Report(c.context);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].caption, c.caption);
        EXPECT_EQ(boxes.Boxes()[0].text,
                  L"Function: Exec(step): DELETE FROM t\nErrCode: 5\n\nMessage:\ndatabase is locked");
        EXPECT_EQ(boxes.Boxes()[0].flags, UINT(MB_OK | MB_ICONERROR));
    }
}

namespace {

// RecordReport is a plain function with no object to write to, so the reports it gets are kept at
// namespace level.
std::vector<std::wstring> g_reported;

void RecordReport(const CSQLiteException& error, const std::wstring& context)
{
    g_reported.push_back(context + L"|" + error.Message());
}

}  // namespace

TEST(SQLiteException, ReportGoesToTheInstalledReporterOnly)
{
    MessageBoxRecorder boxes;
    // The list outlives the test, so entries from an earlier repetition in the same process have
    // to go.
    g_reported.clear();
    SetErrorReporter(&RecordReport);
    CSQLiteException(1, L"no such table: t", L"Exec").Report(L"OpenConfigFile");
    // With no reporter installed the next report is dropped. That is why "unheard" appears neither
    // in the list nor in a box.
    SetErrorReporter(nullptr);
    CSQLiteException(1, L"unheard", L"Exec").Report(L"");
    // Puts the box reporter back for the whole process. Later tests that expect a box, such as the
    // failed copy, would otherwise see none.
    ShowDatabaseErrorsInBoxes();

    EXPECT_EQ(g_reported, std::vector<std::wstring>{L"OpenConfigFile|no such table: t"});
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The refused open must not disturb the connection in use: the table made before it still takes a
// row afterwards.
TEST_F(SQLiteTest, OpenTwiceFailsAndKeepsTheFirstConnection)
{
    m_db.Exec(L"CREATE TABLE t(a)");
    try {
        m_db.OpenConnection(m_folder.File(L"other.db"));
        FAIL() << "second open succeeded";
    } catch (const CSQLiteException& error) {
        EXPECT_EQ(error.Code(), -1);
        EXPECT_EQ(error.Function(), L"OpenConnection");
        EXPECT_EQ(error.Message(), L"Error! Connection is already openned!");
    }
    EXPECT_TRUE(m_db.IsOpen());
    m_db.Exec(L"INSERT INTO t VALUES('still here')");
    EXPECT_EQ(Single(m_db, L"SELECT a FROM t"), L"still here");
    // The refusal has to come before the second path is touched, so not even an empty file may
    // appear.
    EXPECT_FALSE(testsupport::FileExists(m_folder.File(L"other.db")));
}

// A second close is an error, not a silent no-op, yet it leaves the object fit to open a different
// file.
TEST_F(SQLiteTest, CloseWhenClosedFailsAndTheConnectionReopensElsewhere)
{
    m_db.CloseConnection();
    EXPECT_FALSE(m_db.IsOpen());
    try {
        m_db.CloseConnection();
        FAIL() << "second close succeeded";
    } catch (const CSQLiteException& error) {
        EXPECT_EQ(error.Code(), -1);
        EXPECT_EQ(error.Function(), L"CloseConnection");
        EXPECT_EQ(error.Message(), L"Error! Connection is not openned!");
    }
    m_db.OpenConnection(m_folder.File(L"second.db"));
    // SQLite may put off creating the file until the first access, so a write comes before the
    // check that it exists.
    m_db.Exec(L"CREATE TABLE s(a)");
    EXPECT_TRUE(testsupport::FileExists(m_folder.File(L"second.db")));
}

// Each case makes one wrapper call fail and checks three things: the function named in the
// exception, the library's code and a part of its message. For Exec the name also tells the stage,
// prepare or step, and carries the whole SQL text.
TEST_F(SQLiteTest, FailuresNameTheirFunctionCarryTheLibraryErrorAndFreeTheLock)
{
    m_db.Exec(L"CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT)");
    m_db.Exec(L"INSERT INTO t VALUES(1, 'one')");

    struct Case {
        const wchar_t* what;
        std::function<void()> run;
        std::wstring function;
        int code;
        std::wstring messagePart;
    };
    const std::wstring syntaxError = L"SELEC * FROM t WHERE name = 'x'";
    const std::wstring duplicate = L"INSERT INTO t VALUES(1, 'again')";
    // The lambdas hold the two SQL strings by reference, so these must stay alive until the loop
    // has run.
    const Case cases[] = {
        {L"syntax error", [&] { m_db.Exec(syntaxError); }, L"Exec(prepare): " + syntaxError, 1, L"syntax error"},
        {L"constraint", [&] { m_db.Exec(duplicate); }, L"Exec(step): " + duplicate, 19, L"UNIQUE constraint failed"},
        {L"statement", [&] { CSQLiteStatement(m_db, L"SELECT missing_column FROM t"); },
         L"Constructor: Create statement", 1, L"no such column: missing_column"},
        {L"bind int", [&] { CSQLiteStatement(m_db, L"SELECT ?1").BindInt(5, 1); }, L"BindInt", 25, L"out of range"},
        {L"bind text", [&] { CSQLiteStatement(m_db, L"SELECT ?1").BindText(0, L"x"); }, L"BindText", 25,
         L"out of range"},
        {L"step", [&] { CSQLiteStatement(m_db, duplicate).StepAll(); }, L"StepAll()", 19, L"UNIQUE"},
        {L"step table",
         [&] {
             // The argument is the smallest 64-bit integer. Its absolute value,
             // 9223372036854775808, does not fit, so the statement prepares well and fails only
             // when it is stepped.
             CSQLiteTable table;
             CSQLiteStatement(m_db, L"SELECT abs(-9223372036854775807 - 1)").StepAll(table);
         },
         L"StepAll(&table)", 1, L"integer overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            // Unlike FAIL this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "no exception";
        } catch (const CSQLiteException& error) {
            EXPECT_EQ(error.Function(), c.function);
            EXPECT_EQ(error.Code(), c.code);
            EXPECT_NE(error.Message().find(c.messagePart), std::wstring::npos) << error.Message();
        }
        // Asked from another thread because a lock that lets its own thread in again would look
        // free from here even if the failed call had kept it.
        EXPECT_TRUE(QueryFromAnotherThread(m_db));
    }
    // Neither failed insert of id 1 left anything behind, so the single row from the start
    // remains.
    EXPECT_EQ(Single(m_db, L"SELECT count(*) FROM t"), L"1");
}

// Runs one prepared insert three times. Bindings outlast a run: the second StepAll binds nothing
// new, inserts id 1 again and fails on the primary key.
TEST_F(SQLiteTest, StatementIsReusedRecordByRecordAndAfterAFailedStep)
{
    m_db.Exec(L"CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT)");
    CSQLiteStatement insert(m_db, L"INSERT INTO t(id, name) VALUES(?1, ?2)");
    insert.BindInt(1, 1);
    insert.BindText(2, L"первый");
    insert.StepAll();
    EXPECT_THROW(insert.StepAll(), CSQLiteException);  // the same id again
    // SQLite refuses to bind to a statement that is still in the middle of a run, so these calls
    // also prove that the failed step left it reset.
    insert.BindInt(1, 2);
    insert.BindNull(2);
    insert.StepAll();

    // The table shows NULL and empty text alike as "", so typeof is needed to tell that row 2
    // really holds NULL.
    const CSQLiteTable table = Query(m_db, L"SELECT id, name, typeof(name) FROM t ORDER BY id");
    ASSERT_EQ(table.rowCount, 2);
    EXPECT_EQ(table.rows[0], (std::vector<std::wstring>{L"1", L"первый", L"text"}));
    EXPECT_EQ(table.rows[1], (std::vector<std::wstring>{L"2", L"", L"null"}));
}

TEST_F(SQLiteTest, QueryTablesKeepTheirColumnsAndReadEveryValueAsText)
{
    m_db.Exec(L"CREATE TABLE t(id INTEGER, price REAL, name TEXT, note TEXT)");
    m_db.Exec(L"INSERT INTO t VALUES(42, 1.5, 'Молоко', NULL)");

    struct Case {
        std::wstring sql;
        std::vector<std::wstring> columns;
        std::vector<std::vector<std::wstring>> rows;
    };
    // The first two queries match no row but must still name their columns, with an alias such as
    // n in place of the column's own name. In the third, 42 and 1.5 come back as text and NULL as
    // "".
    const Case cases[] = {
        {L"SELECT * FROM t WHERE id = 0", {L"id", L"price", L"name", L"note"}, {}},
        {L"SELECT name AS n, id FROM t WHERE 0", {L"n", L"id"}, {}},
        {L"SELECT * FROM t", {L"id", L"price", L"name", L"note"}, {{L"42", L"1.5", L"Молоко", L""}}},
        {L"SELECT count(*) FROM t", {L"count(*)"}, {{L"1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        CSQLiteTable table;
        // Starts with leftovers so that a StepAll that appended to the table, instead of replacing
        // its contents, would fail the comparisons.
        table.rows.push_back({L"stale"});
        table.columnNames.push_back(L"stale");
        CSQLiteStatement(m_db, c.sql).StepAll(table);
        EXPECT_EQ(table.columnNames, c.columns);
        EXPECT_EQ(table.columnCount, static_cast<int>(c.columns.size()));
        EXPECT_EQ(table.rows, c.rows);
        EXPECT_EQ(table.rowCount, static_cast<int>(c.rows.size()));
    }
}

// The order of the cases matters because the mode stays set on the connection. Mode 1 is set
// third, and 5, -1 and 3 must each leave it at 1 without an exception.
TEST_F(SQLiteTest, SetSynchronousKnowsThreeModesAndIgnoresOthers)
{
    const struct {
        int mode;
        std::wstring expected;
    } cases[] = {{0, L"0"}, {2, L"2"}, {1, L"1"}, {5, L"1"}, {-1, L"1"}, {3, L"1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_NO_THROW(m_db.SetSynchronous(c.mode));
        EXPECT_EQ(Single(m_db, L"PRAGMA synchronous"), c.expected);
    }
}

// Each call creates its file, which is what makes the second name differ from the first, and the
// caller has to delete both.
TEST(SQLiteTempFile, MakesANewEmptyKvFileInTheTemporaryFolder)
{
    wchar_t folder[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, folder);
    const std::wstring first = MakeTempFileName();
    const std::wstring second = MakeTempFileName();
    for (const std::wstring& path : {first, second}) {
        // GetTempPathW ends its result with a backslash, so the slash is kept in the comparison.
        // For "C:\Temp\kv_1.tmp" slash is 7, the first 8 characters are the folder and the next 3
        // are "kv_".
        const size_t slash = path.find_last_of(L'\\');
        EXPECT_EQ(path.substr(0, slash + 1), folder);
        EXPECT_EQ(path.substr(slash + 1, 3), L"kv_");
        EXPECT_TRUE(testsupport::FileExists(path));
        EXPECT_EQ(testsupport::ReadBytes(path), "");
    }
    EXPECT_NE(first, second);
    ::DeleteFileW(first.c_str());
    ::DeleteFileW(second.c_str());
}

// Source and target databases for the copy.
class CopyDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_source.OpenConnection(m_folder.File(L"source.db"));
        m_target.OpenConnection(m_folder.File(L"target.db"));
    }

    TempFolder m_folder;
    CSQLiteConnection m_source{kLibrary};
    CSQLiteConnection m_target{kLibrary};
    // In place for the whole test, so the box of a failed copy is recorded and answered instead of
    // waiting for an operator.
    MessageBoxRecorder m_boxes;
};

// Tables found in the source replace those of the same name in the target, structure included,
// while other target tables stay. The rows hold quotes, the word NULL and SQL text to show that
// values arrive as data.
TEST_F(CopyDatabaseTest, CopiesEveryTableWithItsValuesAndLeavesTargetOnlyTables)
{
    m_source.Exec(L"CREATE TABLE ParamsValue(OperTypeID INTEGER, place_id VARCHAR, param_id VARCHAR, value VARCHAR)");
    m_source.Exec(L"INSERT INTO ParamsValue VALUES(1, 'listparams_operation', 'oper_type', 'Приход ''сухой''')");
    // The text 'NULL' cannot become a number, so it stays text even in an INTEGER column. The real
    // NULL in the last column arrives in the target as empty text, as the typeof check below
    // shows.
    m_source.Exec(L"INSERT INTO ParamsValue VALUES('NULL', 'listparams_options', 'p_x', NULL)");
    // Doubled quotes stand for one, so the stored value begins with a quote and closing brackets.
    // Pasted unescaped into an INSERT, it would end the literal and drop the table.
    m_source.Exec(L"INSERT INTO ParamsValue VALUES(2, 'a\"b', 'p_y', ''')); DROP TABLE ParamsValue; --')");
    // The space in both names means that the copy must quote identifiers in the SQL it builds.
    m_source.Exec(L"CREATE TABLE \"odd name\"(\"col 1\" TEXT)");
    m_source.Exec(L"INSERT INTO \"odd name\" VALUES('x')");
    m_source.Exec(L"CREATE TABLE empty_one(a INTEGER)");
    m_target.Exec(L"CREATE TABLE ParamsValue(stale)");
    m_target.Exec(L"INSERT INTO ParamsValue VALUES('old')");
    m_target.Exec(L"CREATE TABLE only_in_target(a)");
    m_target.Exec(L"INSERT INTO only_in_target VALUES('kept')");

    ASSERT_TRUE(CopyDatabase(m_source, m_target));
    EXPECT_TRUE(m_boxes.Boxes().empty());

    const CSQLiteTable values =
        Query(m_target, L"SELECT OperTypeID, typeof(OperTypeID), place_id, param_id, value, typeof(value) FROM ParamsValue");
    ASSERT_EQ(values.rowCount, 3);
    EXPECT_EQ(values.rows[0], (std::vector<std::wstring>{L"1", L"integer", L"listparams_operation", L"oper_type",
                                                         L"Приход 'сухой'", L"text"}));
    EXPECT_EQ(values.rows[1],
              (std::vector<std::wstring>{L"NULL", L"text", L"listparams_options", L"p_x", L"", L"text"}));
    EXPECT_EQ(values.rows[2], (std::vector<std::wstring>{L"2", L"integer", L"a\"b", L"p_y",
                                                         L"')); DROP TABLE ParamsValue; --", L"text"}));
    EXPECT_EQ(Single(m_target, L"SELECT \"col 1\" FROM \"odd name\""), L"x");
    EXPECT_EQ(Single(m_target, L"SELECT count(*) FROM empty_one"), L"0");
    EXPECT_EQ(Single(m_target, L"SELECT a FROM only_in_target"), L"kept");
    // The stored CREATE statement must equal the source's, which shows that the one-column stale
    // table was replaced and not filled.
    EXPECT_EQ(Single(m_target, L"SELECT sql FROM sqlite_master WHERE name = 'ParamsValue'"),
              L"CREATE TABLE ParamsValue(OperTypeID INTEGER, place_id VARCHAR, param_id VARCHAR, value VARCHAR)");
}

TEST_F(CopyDatabaseTest, SourceWithoutTablesChangesNothing)
{
    m_target.Exec(L"CREATE TABLE t(a)");
    m_target.Exec(L"INSERT INTO t VALUES('kept')");
    ASSERT_TRUE(CopyDatabase(m_source, m_target));
    // group_concat joins the names of all objects in the target, so a plain "t" means that nothing
    // was added or dropped.
    EXPECT_EQ(Single(m_target, L"SELECT group_concat(name) FROM sqlite_master"), L"t");
    EXPECT_EQ(Single(m_target, L"SELECT a FROM t"), L"kept");
}

// SQLite creates sqlite_sequence by itself for an AUTOINCREMENT table and refuses to have it
// created or dropped by a statement. A copy that treated it as an ordinary table would fail here.
TEST_F(CopyDatabaseTest, AutoincrementTablesCopyWithoutTouchingSqliteSequence)
{
    m_source.Exec(L"CREATE TABLE counters(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT)");
    m_source.Exec(L"INSERT INTO counters(name) VALUES('a')");
    ASSERT_TRUE(CopyDatabase(m_source, m_target));
    EXPECT_EQ(Single(m_target, L"SELECT name FROM counters WHERE id = 1"), L"a");
}

// The view makes the copy fail at the table second. Whatever was done to first before that has to
// be undone, so its row must read 'old' and not 'new'.
TEST_F(CopyDatabaseTest, AFailureIsShownAndLeavesTheTargetAsItWas)
{
    m_source.Exec(L"CREATE TABLE first(a)");
    m_source.Exec(L"INSERT INTO first VALUES('new')");
    m_source.Exec(L"CREATE TABLE second(a)");
    m_target.Exec(L"CREATE TABLE first(a)");
    m_target.Exec(L"INSERT INTO first VALUES('old')");
    m_target.Exec(L"CREATE VIEW second AS SELECT 1");  // DROP TABLE refuses a view
    // Closed so that the bytes are read while no connection holds the file, then opened again for
    // the copy.
    m_target.CloseConnection();
    const std::string before = testsupport::ReadBytes(m_folder.File(L"target.db"));
    m_target.OpenConnection(m_folder.File(L"target.db"));

    EXPECT_FALSE(CopyDatabase(m_source, m_target));

    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].caption, L"Error SQLite.[]");
    // A search from the end limited to position 0 can match only at the start, so this is a test
    // for a prefix. The library's own message further on is left open.
    EXPECT_EQ(m_boxes.Boxes()[0].text.rfind(L"Function: Exec(prepare): DROP TABLE IF EXISTS \"second\"", 0), 0u)
        << m_boxes.Boxes()[0].text;
    EXPECT_EQ(Single(m_target, L"SELECT a FROM first"), L"old");
    m_target.CloseConnection();
    // SQLite raises a change counter in the file header when it commits a change, so equal bytes
    // show more than equal rows: no part of the copy was committed.
    EXPECT_EQ(testsupport::ReadBytes(m_folder.File(L"target.db")), before);
}

}  // namespace

// Opening a project copies it into the working copy: a table as large as memory must not
// be held whole on the way. 10,000 rows of 50 columns of 20 characters, held whole as text,
// take some 45 MB, more than the 32 MB allowed here.
TEST_F(CopyDatabaseTest, CopiesRowByRowWithinTheMemoryOfAFewRows)
{
    m_source.Exec(L"CREATE TABLE n(value)");
    m_source.Exec(L"WITH RECURSIVE s(value) AS (SELECT 1 UNION ALL SELECT value + 1 FROM s WHERE value < 10000) "
                  L"INSERT INTO n SELECT value FROM s");
    std::wstring columns;
    std::wstring values;
    for (int column = 0; column < 50; ++column) {
        columns += (column ? L", c" : L"c") + std::to_wstring(column) + L" TEXT";
        values += std::wstring(column ? L", " : L"") + L"printf('%020d', value)";
    }
    m_source.Exec(L"CREATE TABLE big(" + columns + L")");
    m_source.Exec(L"INSERT INTO big SELECT " + values + L" FROM n");

    bool copied = false;
    size_t peak = 0;
    {
        testsupport::CAllocationLimit limit(32 * 1024 * 1024);
        copied = CopyDatabase(m_source, m_target);
        peak = limit.PeakAboveStart();
    }

    EXPECT_TRUE(copied);
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_LT(peak, 1024u * 1024u) << "bytes held at most during the copy";
    EXPECT_EQ(Single(m_target, L"SELECT count(*) FROM big"), L"10000");
    EXPECT_EQ(Single(m_target, L"SELECT c49 FROM big WHERE rowid = 10000"), L"00000000000000010000");
}

// Memory that runs out during the copy is a failure of the copy like any other: reported,
// the target as it was, false; never an exception out of it.
TEST_F(CopyDatabaseTest, RunningOutOfMemoryIsReportedAndLeavesTheTargetAsItWas)
{
    m_source.Exec(L"CREATE TABLE t(a, b)");
    m_source.Exec(L"INSERT INTO t VALUES('new', printf('%.*c', 1000000, 'x'))");
    m_target.Exec(L"CREATE TABLE t(a, b)");
    m_target.Exec(L"INSERT INTO t VALUES('old', 'row')");

    bool copied = true;
    {
        // A value of a million characters does not fit; the report still does.
        testsupport::CAllocationLimit limit(256 * 1024);
        copied = CopyDatabase(m_source, m_target);
    }

    EXPECT_FALSE(copied);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_NE(m_boxes.Boxes()[0].text.find(L"Error! Not enough memory!"), std::wstring::npos) << m_boxes.Boxes()[0].text;
    EXPECT_EQ(Single(m_target, L"SELECT a FROM t"), L"old");
}

TEST_F(SQLiteTest, AQueryTooLargeForMemoryFailsAsOutOfMemory)
{
    m_db.Exec(L"CREATE TABLE t(a)");
    m_db.Exec(L"INSERT INTO t VALUES('" + std::wstring(1000, L'x') + L"')");
    CSQLiteStatement select(m_db, L"SELECT a FROM t");
    CSQLiteTable table;
    try {
        testsupport::CAllocationLimit limit(1000);
        select.StepAll(table);
        FAIL() << "the row fitted";
    } catch (const CSQLiteException& error) {
        EXPECT_EQ(error.Code(), 7);
        EXPECT_EQ(error.Message(), L"Error! Not enough memory!");
    }
    select.StepAll(table);
    EXPECT_EQ(table.rowCount, 1) << "the statement was reset and runs again";
}
