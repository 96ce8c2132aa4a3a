/*
 * Builds terminal databases from semicolon-separated operations files and checks the rows, the
 * message boxes and the files left on disk. The fixture opens the template, creates a project on
 * it and takes the data paths from that project; a test then writes the operations file, calls
 * BuildTerminalDatabase and reads the result back over a connection of its own. The target path is
 * passed by reference, because an empty one is filled in by the build. Failures are expected as a
 * false result plus one recorded message box, and an earlier database must then keep its bytes.
 * The last test leaves its database in the build tree for a shell script.
 */
#include "catalog/ProjectFiles.h"
#include "deploy/TerminalDatabase.h"
#include "sqlite/SQLiteStatement.h"
#include "tests/config/ProjectTestSupport.h"
#include "tests/support/RandomInput.h"
#include "util/AtomicFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace SQLite3;
using testsupport::Query;
using testsupport::Single;
using Rows = std::vector<std::vector<std::wstring>>;

namespace {

// Text in the thread's ANSI code page, as the directory files hold it.
std::string Ansi(const std::wstring& text)
{
    // WideCharToMultiByte treats a length of zero as an error, so a blank line never reaches it.
    if (text.empty())
        return std::string();
    // The first call only measures. The length is passed explicitly, so no terminating NUL is
    // counted and the string gets exactly the converted bytes.
    const int size = ::WideCharToMultiByte(CP_THREAD_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(size, '\0');
    ::WideCharToMultiByte(CP_THREAD_ACP, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                          nullptr);
    return bytes;
}

class TerminalDatabaseTest : public testsupport::ProgramFolderTest {
protected:
    // The template has to be open before UseProject creates a project on it. A fatal failure here,
    // also one inside UseProject, makes gtest skip the test body.
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(m_project.OpenTemplate(m_folder.File(L"KorvanetFMT.db")));
        UseProject(L"shop.kvc");
    }

    // Replaces both the current project and m_files, so paths taken from m_files earlier belong to
    // the previous project. The data folder is created here because WriteOperations writes into
    // it; a folder that already exists does no harm.
    void UseProject(const std::wstring& name)
    {
        const std::wstring path = m_folder.File(name);
        ASSERT_TRUE(m_project.CreateProject(path));
        m_files = ProjectFiles(path);
        ::CreateDirectoryW(m_files.dataFolder.c_str(), nullptr);
    }

    // Ends each line with CR LF, the last one too. An empty string in the list therefore becomes a
    // blank line in the file.
    void WriteOperations(const std::vector<std::wstring>& lines)
    {
        std::string bytes;
        for (const std::wstring& line : lines)
            bytes += Ansi(line) + "\r\n";
        testsupport::WriteBytes(m_files.operationsPath, bytes);
    }

    // Reads rows in the order of oper_id, not of the file, so expected values must be sorted by
    // id. The coalesce gives NULL a visible mark; without it a missing sixth field and an empty
    // one could not be told apart.
    Rows Operations(const std::wstring& path)
    {
        CSQLiteConnection db(L"sqlite_dll.dll");
        db.OpenConnection(path);
        return Query(db, L"SELECT oper_id, opertype_id, oper_name, multiplier, oper_barcode, "
                         L"coalesce(popup_advinfo_mode, '<NULL>') FROM operations ORDER BY oper_id")
            .rows;
    }

    CConfigProject m_project;
    ProjectFiles m_files;
};

// The path goes in empty and comes back naming a file whose name starts with kv_. That file then
// belongs to the caller, which is why the test deletes it itself.
TEST_F(TerminalDatabaseTest, AnEmptyPathGivesANewTemporaryFileToTheCaller)
{
    WriteOperations({L"1;2;Приход;1;123"});
    std::wstring path;
    ASSERT_TRUE(BuildTerminalDatabase(m_project, m_files.operationsPath, path, -1));
    EXPECT_NE(path.find(L"\\kv_"), std::wstring::npos);
    EXPECT_EQ(Operations(path), (Rows{{L"1", L"2", L"Приход", L"1", L"123", L"<NULL>"}}));
    EXPECT_TRUE(m_boxes.Boxes().empty());
    ::DeleteFileW(path.c_str());
}

TEST_F(TerminalDatabaseTest, NoTemporaryFileIsReportedNotThrown)
{
    WriteOperations({L"1;2;Приход;1;123"});
    const std::wstring missing = m_folder.File(L"no such folder");
    wchar_t saved[2][MAX_PATH] = {};
    // Windows looks for the temporary folder in TMP and then in TEMP, so both have to point at the
    // folder that does not exist.
    const wchar_t* const names[] = {L"TMP", L"TEMP"};
    for (int i = 0; i < 2; ++i) {
        ::GetEnvironmentVariableW(names[i], saved[i], MAX_PATH);
        ::SetEnvironmentVariableW(names[i], missing.c_str());
    }
    std::wstring path;
    // Starts as true so that a build that throws before the assignment also fails the EXPECT_FALSE
    // below.
    bool built = true;
    EXPECT_NO_THROW(built = BuildTerminalDatabase(m_project, m_files.operationsPath, path, -1));
    // The variables belong to the whole process, so they are restored before the checks: an ASSERT
    // that fails returns at once and would leave later tests without a temporary folder.
    for (int i = 0; i < 2; ++i)
        ::SetEnvironmentVariableW(names[i], saved[i]);
    EXPECT_FALSE(built);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].caption, L"Error SQLite.[]");
}

TEST_F(TerminalDatabaseTest, ATargetThatCannotBeReplacedIsReportedAndLeftAlone)
{
    // A directory under the target's name cannot be replaced by a file. No operations file is
    // written, since its absence alone does not fail a build.
    std::wstring path = m_folder.File(L"busy.db");
    ::CreateDirectoryW(path.c_str(), nullptr);
    EXPECT_FALSE(BuildTerminalDatabase(m_project, m_files.operationsPath, path, -1));
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, L"Ошибка перезаписи файла " + path);
    EXPECT_EQ(m_boxes.Boxes()[0].caption, L"Dravlink");
    EXPECT_EQ(m_boxes.Boxes()[0].flags, UINT(MB_OK));
    EXPECT_EQ(::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY, DWORD(FILE_ATTRIBUTE_DIRECTORY));
}

TEST_F(TerminalDatabaseTest, EveryLineGetsItsOwnBindingsAndShortOrBlankLinesAddNoRows)
{
    WriteOperations({
        L"1;2;Receipt;1;123",
        L"2;2;Receipt;1;123;1",
        L"3;2;Receipt;1;123",      // after a six-field line: NULL again
        L"",
        L"abc;x;Без номера;z;7",   // no digits: 0
        L"4;1;Коротко;1",          // fewer than five fields: skipped
        L"+5;1;Знак;-3;8;;лишнее", // sign allowed, empty sixth field is text, seventh ignored
        L"12ab;1;Цифры впереди;2x;9",
    });
    std::wstring path = m_folder.File(L"mainbase.db");
    ASSERT_TRUE(BuildTerminalDatabase(m_project, m_files.operationsPath, path, -1));
    // Ids come from the leading digits: "abc" gives 0 and so sorts first, "+5" gives 5, "12ab"
    // gives 12. The multiplier is read the same way ("z" is 0, "2x" is 2), while the operation
    // type stays text, as the "x" shows.
    EXPECT_EQ(Operations(path), (Rows{{L"0", L"x", L"Без номера", L"0", L"7", L"<NULL>"},
                                      {L"1", L"2", L"Receipt", L"1", L"123", L"<NULL>"},
                                      {L"2", L"2", L"Receipt", L"1", L"123", L"1"},
                                      {L"3", L"2", L"Receipt", L"1", L"123", L"<NULL>"},
                                      {L"5", L"1", L"Знак", L"-3", L"8", L""},
                                      {L"12", L"1", L"Цифры впереди", L"2", L"9", L"<NULL>"}}));
}

TEST_F(TerminalDatabaseTest, ADuplicateOperationIdFailsTheBuild)
{
    WriteOperations({L"1;2;Приход;1;123", L"1;3;Расход;1;456"});
    std::wstring path = m_folder.File(L"mainbase.db");
    EXPECT_FALSE(BuildTerminalDatabase(m_project, m_files.operationsPath, path, -1));
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].caption, L"Error SQLite.[]");
    // rfind with position 0 is a test for the beginning only, because the rest of the text is
    // SQLite's own wording. 19 is SQLITE_CONSTRAINT, raised by the second row with id 1.
    EXPECT_EQ(m_boxes.Boxes()[0].text.rfind(L"Function: StepAll()\nErrCode: 19\n", 0), 0u) << m_boxes.Boxes()[0].text;
}

// Linux refuses to read this file at its first byte, though it opens: a read error, not
// an empty file, and the build must not report a database without the operations.
TEST_F(TerminalDatabaseTest, AnOperationsFileThatFailsWhileReadFailsTheBuild)
{
    // Wine maps drive Z: to the Unix root by default, so this names /proc/self/mem. The test
    // depends on that mapping: without it the path would be just a missing file, which gives an
    // empty table instead of an error.
    m_files.operationsPath = L"Z:\\proc\\self\\mem";
    std::wstring path = m_folder.File(L"mainbase.db");
    EXPECT_FALSE(BuildTerminalDatabase(m_project, m_files.operationsPath, path, -1));
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].caption, L"Error SQLite.[]");
    EXPECT_EQ(m_boxes.Boxes()[0].text, L"Function: AddOperations\nErrCode: -1\n\nMessage:\nОшибка чтения файла операций "
                                       L"Z:\\proc\\self\\mem");
}

TEST_F(TerminalDatabaseTest, AMissingOperationsFileGivesAnEmptyTableAndTheStartOperationIsStored)
{
    ::DeleteFileW(m_files.operationsPath.c_str());
    std::wstring path = m_folder.File(L"mainbase.db");
    // The last argument, 12, must turn up as the second column of the single ps_engine_vars row.
    // The project name stored beside it is "shop", the file name from SetUp without its extension.
    ASSERT_TRUE(BuildTerminalDatabase(m_project, m_files.operationsPath, path, 12));
    EXPECT_TRUE(Operations(path).empty());
    CSQLiteConnection db(L"sqlite_dll.dll");
    db.OpenConnection(path);
    EXPECT_EQ(Query(db, L"SELECT * FROM ps_engine_vars").rows,
              (Rows{{L"1", L"12", L"-1", L"-1", L"-1", L""}}));
    EXPECT_EQ(Query(db, L"SELECT keyinfo, value FROM ps_korvanet_info").rows, (Rows{{L"project_name", L"shop"}}));
}

// Has the signature of FlushFileBuffers, so it can take that call's place in the seam. It sets the
// last error as a real failure would.
BOOL WINAPI FailingFlush(HANDLE)
{
    ::SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

// The built database reaches the disk before it takes the earlier one's place: a flush that
// fails (a full disk) keeps the earlier database whole and leaves no temporary file.
TEST_F(TerminalDatabaseTest, ABuildThatCannotBeFlushedKeepsTheEarlierDatabase)
{
    std::wstring path = m_folder.File(L"mainbase.db");
    testsupport::WriteBytes(path, "earlier database");
    util::DurableReplaceSeam().flush = FailingFlush;
    const bool built = BuildTerminalDatabase(m_project, m_files.operationsPath, path, -1);
    // The seam is shared by the whole process. It is put back before the checks, so a failed
    // ASSERT cannot leave the failing flush in place for later tests.
    util::DurableReplaceSeam() = {};
    EXPECT_FALSE(built);
    EXPECT_EQ(testsupport::ReadBytes(path), "earlier database");
    EXPECT_EQ(testsupport::FindFiles(m_folder.File(L"kv_*")), std::vector<std::wstring>{});
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, L"Ошибка перезаписи файла " + path);
}

TEST_F(TerminalDatabaseTest, BuildingOntoAnExistingFileReplacesItCompletely)
{
    std::wstring path = m_folder.File(L"mainbase.db");
    {
        // The inner scope ends this connection before the build replaces the file. The old file
        // holds a table the build does not know and a project_name row under id 7, so anything
        // carried over would show in the table list or in the counts.
        CSQLiteConnection old(L"sqlite_dll.dll");
        old.OpenConnection(path);
        old.Exec(L"CREATE TABLE leftover(a)");
        old.Exec(L"CREATE TABLE ps_korvanet_info(id INTEGER PRIMARY KEY, keyinfo, value)");
        old.Exec(L"INSERT INTO ps_korvanet_info VALUES(7, 'project_name', 'old')");
    }
    WriteOperations({L"1;2;Приход;1;123"});
    ASSERT_TRUE(BuildTerminalDatabase(m_project, m_files.operationsPath, path, -1));
    // The second build runs over a database the first one made; the counts of 1 below show that
    // rows are not added to the earlier ones.
    ASSERT_TRUE(BuildTerminalDatabase(m_project, m_files.operationsPath, path, -1));
    EXPECT_EQ(testsupport::TableNames(path),
              (std::vector<std::wstring>{L"ChoiceNames", L"ParamsValue", L"SortOrderOperTypes", L"m_mainmenu",
                                         L"operations", L"ps_engine_vars", L"ps_korvanet_info"}));
    CSQLiteConnection db(L"sqlite_dll.dll");
    db.OpenConnection(path);
    EXPECT_EQ(Single(db, L"SELECT count(*) FROM ps_korvanet_info"), L"1");
    EXPECT_EQ(Single(db, L"SELECT count(*) FROM operations"), L"1");
}

TEST_F(TerminalDatabaseTest, AnOperationsTableThatCameWithTheWorkingCopyKeepsNoRows)
{
    // The table goes into the project's working copy, with the columns that Operations reads. Row
    // 99 must be gone from the result although the table itself existed before the build.
    m_project.WorkConnection().Exec(L"CREATE TABLE operations(oper_id INTEGER PRIMARY KEY, opertype_id VARCHAR, "
                                    L"oper_name VARCHAR(40), multiplier INTEGER, oper_barcode VARCHAR(40), "
                                    L"popup_advinfo_mode TEXT)");
    m_project.WorkConnection().Exec(L"INSERT INTO operations VALUES(99, '1', 'stale', 1, '0', '')");
    WriteOperations({L"1;2;Приход;1;123"});
    std::wstring path = m_folder.File(L"mainbase.db");
    ASSERT_TRUE(BuildTerminalDatabase(m_project, m_files.operationsPath, path, -1));
    EXPECT_EQ(Operations(path), (Rows{{L"1", L"2", L"Приход", L"1", L"123", L"<NULL>"}}));
}

// One field of a random operations line: numbers, signs, quotes, Ctrl-Z, NUL, a byte
// that code page 1251 lacks, Cyrillic, nothing.
std::string RandomOperationField(std::mt19937& random)
{
    static const char* const kFields[] = {"", "1", "+5", "-3", "12ab", "abc", "'", "O'Brien", "\x1A", "\x98",
                                          "\xCF\xF0\xE8\xF5\xEE\xE4", "99999999999999999999", " 7 ", "\r"};
    // Uses the count constructor, because a literal starting with NUL would convert to an empty
    // string. About one field in ten comes from here and nearly as many are plain numbers; the
    // rest are from the table.
    if (random() % 10 == 0)
        return std::string(1, '\0') + "x";
    if (random() % 10 == 0)
        return std::to_string(random() % 1000);
    return kFields[random() % (sizeof(kFields) / sizeof(kFields[0]))];
}

// Seeded random operations files (RELIABILITY_SEED repeats a run): a build either
// succeeds with a row for every line of five fields or more, or shows one message and
// leaves the earlier database as it was; the operations file is only read.
TEST_F(TerminalDatabaseTest, RandomOperationsFilesBuildWhollyOrLeaveTheOldDatabase)
{
    std::mt19937 random(testing_support::RunSeed("device database"));
    const std::wstring path = m_folder.File(L"mainbase.db");
    WriteOperations({L"1;2;Приход;1;123"});
    std::wstring target = path;
    ASSERT_TRUE(BuildTerminalDatabase(m_project, m_files.operationsPath, target, -1));
    constexpr int kBuilds = 150;
    int built = 0;
    for (int n = 0; n < kBuilds; ++n) {
        std::string bytes;
        // Counts lines with at least four semicolons, that is five fields: "1;2;a;1;5" counts,
        // "1;2;a;1" does not. The count starts after the last LF; on the first line rfind gives
        // npos, and npos + 1 wraps to 0, the start of the text. No random field contains LF, so
        // this always finds the line's own start.
        std::size_t rowsExpected = 0;
        for (int lines = static_cast<int>(random() % 8); lines > 0; --lines) {
            const int fields = static_cast<int>(random() % 8);
            for (int field = 0; field < fields; ++field)
                bytes += (field ? ";" : "") + RandomOperationField(random);
            // A line ends at its LF; a CR inside one stays part of a field.
            rowsExpected += std::count(bytes.begin() + bytes.rfind('\n') + 1, bytes.end(), ';') >= 4 ? 1 : 0;
            bytes += random() % 2 ? "\r\n" : "\n";
        }
        SCOPED_TRACE("build " + std::to_string(n) + ": " + testing::PrintToString(bytes));
        testsupport::WriteBytes(m_files.operationsPath, bytes);
        const std::string before = testsupport::ReadBytes(path);
        // A recorder for this build alone, so that messages of earlier rounds do not add to the
        // count.
        testsupport::MessageBoxRecorder boxes;

        target = path;
        const bool ok = BuildTerminalDatabase(m_project, m_files.operationsPath, target, -1);

        EXPECT_EQ(testsupport::ReadBytes(m_files.operationsPath), bytes);
        EXPECT_TRUE(testsupport::FindFiles(m_folder.File(L"kv_*")).empty()) << "a file of the build was left";
        if (!ok) {
            EXPECT_EQ(boxes.Boxes().size(), 1u);
            // Compared inside EXPECT_TRUE, so a failure does not print two whole databases.
            EXPECT_TRUE(testsupport::ReadBytes(path) == before) << "a failed build changed the database";
            continue;
        }
        ++built;
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(Operations(path).size(), rowsExpected);
    }
    // Fields without digits all give id 0, so two such lines collide and the build fails as a
    // duplicate. Many rounds may end that way, and this check makes sure that some took the
    // successful path.
    EXPECT_GT(built, 0) << "not one random file was built: the checks of a build did not run";
    std::printf("device database: %d random operations files, %d built\n", kBuilds, built);
}

// Writes the device database that check_device_db.sh then reads with the sqlite3 tool.
TEST_F(TerminalDatabaseTest, SampleForTheCommandLineCheck)
{
    const std::wstring out = testsupport::BuildTreePath(DEPLOY_OUT_DIR);
    ::CreateDirectoryW(out.c_str(), nullptr);
    std::wstring path = out + L"\\mainbase.db";
    ::DeleteFileW(path.c_str());

    // The quote and the Cyrillic in the project name, like those in the operation names below,
    // must be stored as data and not end an SQL string.
    UseProject(L"O'Brien склад.kvc");
    WriteOperations({
        L"1;2;Receipt;1;123",
        L"2;2;Приход;1;123;1",
        L"3;1;Расход 'склад';-2;00456",
        L"",
        L"abc;3;Без номера;x;789;",
        L"4;1;Коротко;1",
        L"5;1;Семь полей;3;555;2;лишнее",
        L"7;1;Длинная;1;" + std::wstring(1100, L'Z') + L";3",
    });
    ASSERT_TRUE(BuildTerminalDatabase(m_project, m_files.operationsPath, path, -1));
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

}  // namespace
