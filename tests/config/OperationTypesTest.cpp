// Operation types added to the working copy, the operations choice list built from the
// operations file, and the terminal path check: the parts that need no window.
#include "settings/Paths.h"
#include "config/OperationChoices.h"
#include "config/TerminalPath.h"
#include "sqlite/SQLiteStatement.h"
#include "tests/config/ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace SQLite3;
using testsupport::Query;
using testsupport::Single;
using Rows = std::vector<std::vector<std::wstring>>;

namespace {

// Gives each test a new project on top of an opened template database. Types are added through the
// project, and their rows are then read back with plain SQL over the working copy's connection, so
// the checks don't rely on the project's own getters.
class OperationTypesTest : public testsupport::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // The template is opened before the project is created. A failed assertion here ends
        // SetUp, and the test framework then skips the test body, so no test runs on a half-opened
        // project.
        ASSERT_TRUE(m_project.OpenTemplate(m_folder.File(L"KorvanetFMT.db")));
        ASSERT_TRUE(m_project.CreateProject(m_folder.File(L"shop.kvc")));
    }

    CSQLiteConnection& Work() { return m_project.WorkConnection(); }
    CSQLiteConnection& Template() { return m_project.TemplateConnection(); }

    // Returns the id that the project hands back. The preset "none" stays if a failed call leaves
    // the id alone, so the caller's comparison fails as well. EXPECT is used because ASSERT can't
    // appear in a function that returns a value.
    std::wstring Add(const std::wstring& name)
    {
        std::wstring id = L"none";
        EXPECT_TRUE(m_project.AddOperationType(name, id)) << std::string(name.begin(), name.end());
        return id;
    }


    // Declared in the derived class, so it is destroyed before the base fixture's members, while
    // the folder object that named its files still exists.
    CConfigProject m_project;
};

TEST_F(OperationTypesTest, NewTypesTakeTheNextIdAndTheLastPositionWithAllTheirPagesDefaults)
{
    EXPECT_EQ(Add(L"Приёмка"), L"1");
    EXPECT_EQ(Query(Work(), L"SELECT n, OperType FROM SortOrderOperTypes").rows, (Rows{{L"1", L"1"}}));
    EXPECT_TRUE(m_project.IsModified());

    // The type's own page, then every page below the operation node, with their defaults.
    const Rows places = Query(Work(), L"SELECT place_id, count(*) FROM ParamsValue WHERE OperTypeID = 1 "
                                      L"GROUP BY place_id ORDER BY min(rowid)")
                            .rows;
    // Ordering by the smallest rowid lists the pages as they were inserted, so this fixes their
    // order as well as the number of parameters on each, 24 rows in total.
    EXPECT_EQ(places, (Rows{{L"listparams_operation", L"5"},
                            {L"listparams_op_quantity", L"4"},
                            {L"listparams_op_confirm", L"3"},
                            {L"listparams_op_plan", L"3"},
                            {L"listparams_op_ware", L"2"},
                            {L"listparams_op_document", L"2"},
                            {L"listparams_op_address", L"3"},
                            {L"listparams_op_employee", L"2"}}));
    EXPECT_EQ(Single(Work(), L"SELECT value FROM ParamsValue WHERE OperTypeID = 1 AND param_id = 'oper_type'"),
              L"Приёмка");
    EXPECT_EQ(Single(Work(), L"SELECT value FROM ParamsValue WHERE OperTypeID = 1 AND param_id = 'op_qty_max'"),
              L"9999");

    // Ids and positions go one past the largest in use, gaps included.
    EXPECT_EQ(Add(L"Отгрузка"), L"2");
    EXPECT_EQ(Add(L"Инвентаризация"), L"3");
    // Type 2 is removed from both tables, which leaves types 1 and 3. The next id is therefore 3 +
    // 1 = 4, and the freed 2 isn't reused. With type 3 moved to position 7, the next position is
    // 8, although only two rows remain.
    Work().Exec(L"DELETE FROM ParamsValue WHERE OperTypeID = 2");
    Work().Exec(L"DELETE FROM SortOrderOperTypes WHERE OperType = '2'");
    Work().Exec(L"UPDATE SortOrderOperTypes SET n = 7 WHERE OperType = '3'");
    EXPECT_EQ(Add(L"Возврат"), L"4");
    EXPECT_EQ(Single(Work(), L"SELECT n FROM SortOrderOperTypes WHERE OperType = '4'"), L"8");
}

TEST_F(OperationTypesTest, NamesAreCheckedExactlyAndNullIsReserved)
{
    Add(L"Склад 'Север'");
    // A name is taken only on an exact match: a change of case or a trailing space makes it a
    // different name. Only the upper-case NULL is reserved. The last name would match every row if
    // it were pasted unescaped between quotes in a query, so NameFree shows that it is compared as
    // plain text.
    const struct {
        std::wstring name;
        int check;
    } cases[] = {
        {L"Склад 'Север'", CConfigProject::NameTaken}, {L"склад 'север'", CConfigProject::NameFree},
        {L"Склад 'Север' ", CConfigProject::NameFree}, {L"NULL", CConfigProject::NameReserved},
        {L"null", CConfigProject::NameFree},           {L"' OR '1'='1", CConfigProject::NameFree},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_project.CheckOperationTypeName(c.name), c.check);
    }
}

TEST_F(OperationTypesTest, NamesWithApostrophesRoundTripThroughSaveAndReopen)
{
    const std::wstring name = L"Склад 'Север'";
    const std::wstring id = Add(name);
    // Copied before Close, so reopening doesn't depend on what a closed project reports as its
    // path.
    const std::wstring path = m_project.ProjectPath();
    ASSERT_TRUE(m_project.Save());
    m_project.Close();
    ASSERT_TRUE(m_project.OpenProject(path));
    std::wstring stored;
    // The lookup uses the id from before the save, so the id has to survive the round trip along
    // with the name.
    ASSERT_TRUE(m_project.GetOperationTypeName(id, stored));
    EXPECT_EQ(stored, name);
    EXPECT_EQ(m_project.CheckOperationTypeName(name), CConfigProject::NameTaken);
}

TEST_F(OperationTypesTest, AFailureHalfWayThroughAddingATypeLeavesTheWorkingCopyAsItWas)
{
    Add(L"Приёмка");
    // The first Add set the modified flag. It is cleared here so that the loop can tell whether a
    // failed attempt sets it again.
    m_project.SetModified(false);
    const std::wstring before = testsupport::ProjectRows(Work());

    for (const testsupport::TemplateDamage& damage : testsupport::TemplateDamages()) {
        SCOPED_TRACE(damage.change);
        // Reset for each kind of damage, to show that a failed call leaves the caller's id alone.
        std::wstring id = L"unchanged";
        testsupport::WithDamagedTemplate(Template(), damage,
                                         [&] { EXPECT_FALSE(m_project.AddOperationType(L"Отгрузка", id)); });
        EXPECT_EQ(id, L"unchanged");
        EXPECT_EQ(testsupport::ProjectRows(Work()), before);
        EXPECT_FALSE(m_project.IsModified());
        // Guards the back() calls below, which are undefined on an empty list. Boxes pile up over
        // the rounds, so the last one is the one to read.
        ASSERT_FALSE(m_boxes.Boxes().empty());
        EXPECT_NE(m_boxes.Boxes().back().text.find(damage.message), std::wstring::npos);
        EXPECT_EQ(m_boxes.Boxes().back().caption, L"Error SQLite.[]");
    }
    // The same command succeeds once the template is whole again.
    EXPECT_EQ(Add(L"Отгрузка"), L"2");
}

TEST_F(OperationTypesTest, IndexesSpeedTheWorkingCopyButNeverReachTheProjectFile)
{
    EXPECT_EQ(Single(Work(), L"SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'ParamsValue'"),
              L"2");
    ASSERT_TRUE(m_project.Save());
    // A second connection reads the file on disk, since the project's own connection would show
    // the working copy. It is closed again before the project is reopened.
    CSQLiteConnection saved(L"sqlite_dll.dll");
    saved.OpenConnection(m_project.ProjectPath());
    EXPECT_EQ(Single(saved, L"SELECT count(*) FROM sqlite_master WHERE type = 'index'"), L"0");
    saved.CloseConnection();

    // Reopened, the working copy gets them again.
    const std::wstring path = m_project.ProjectPath();
    m_project.Close();
    ASSERT_TRUE(m_project.OpenProject(path));
    EXPECT_EQ(Single(Work(), L"SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'ParamsValue'"),
              L"2");
}

class ComboSourceOperationsTest : public OperationTypesTest {
protected:
    std::wstring WriteOperations(const std::string& bytes)
    {
        const std::wstring path = m_folder.File(L"shop_opers.ux3");
        // Binary mode keeps the line ends exactly as given, where text mode on Windows would turn
        // "\r\n" into "\r\r\n". The temporary stream closes at the end of the statement, so the
        // file is complete before it is loaded. Each call replaces the previous contents.
        std::ofstream(path.c_str(), std::ios::binary) << bytes;
        return path;
    }

    // The choices are read from the template connection, not from the working copy.
    Rows Choices() { return Query(Template(), L"SELECT id, name FROM combosource_operations").rows; }
};

TEST_F(ComboSourceOperationsTest, ChoicesComeFromTheFirstAndThirdFieldAfterTheEmptyChoice)
{
    // "Приёмка" and "Склад 'Север'" in code page 1251.
    const std::wstring path =
        WriteOperations("1;;\xCF\xF0\xE8\xB8\xEC\xEA\xE0;1;2000000000015\r\n"
                        "12;x;\xD1\xEA\xEB\xE0\xE4 '\xD1\xE5\xE2\xE5\xF0';;\r\n");
    // In the second line, "12" becomes the id and the third field the name, while the "x" between
    // them and the fields after the name are ignored. The row with id 0 and an empty name comes
    // first.
    EXPECT_TRUE(config::LoadOperationChoices(m_project, path));
    EXPECT_EQ(Choices(), (Rows{{L"0", L""}, {L"1", L"Приёмка"}, {L"12", L"Склад 'Север'"}}));
    EXPECT_TRUE(m_boxes.Boxes().empty());

    // Built anew each time; a missing file leaves only the empty choice, silently.
    EXPECT_FALSE(config::LoadOperationChoices(m_project, m_folder.File(L"none.ux3")));
    EXPECT_EQ(Choices(), (Rows{{L"0", L""}}));
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

TEST_F(ComboSourceOperationsTest, ADamagedLineStopsTheListThereWithAWarning)
{
    const struct {
        std::string bytes;
        Rows choices;
    } cases[] = {
        {"1;;A;\r\n2;;B\r\n3;;C;\r\n", {{L"0", L""}, {L"1", L"A"}}},
        // an empty line is no record: the short line after it stops the list
        {"1;;A;\r\n\r\n3;;C\r\n4;;D;\r\n", {{L"0", L""}, {L"1", L"A"}}},
        {"no separators\r\n", {{L"0", L""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const size_t boxesBefore = m_boxes.Boxes().size();
        EXPECT_FALSE(config::LoadOperationChoices(m_project, WriteOperations(c.bytes)));
        EXPECT_EQ(Choices(), c.choices);
        ASSERT_EQ(m_boxes.Boxes().size(), boxesBefore + 1);
        const testsupport::ShownBox& box = m_boxes.Boxes().back();
        EXPECT_EQ(box.text, L"Ошибка!\nФайл операций поврежден или содержит неправильные данные!");
        EXPECT_EQ(box.caption, L"Dravlink");
        EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    }
}

TEST(TerminalPathTest, PathsOnTheTerminal)
{
    // A path has to start with a backslash and may be 259 characters long: the backslash plus 258
    // letters passes, one more letter fails. Spaces and Cyrillic are accepted. Forward slashes,
    // the characters < > : " | ? * and control characters such as tab or a line end are refused,
    // at the end of the path too.
    const struct {
        std::wstring path;
        bool valid;
    } cases[] = {
        {L"\\Application\\Pelvor\\Data", true},
        {L"\\", true},
        {L"\\Папка с пробелами\\файл.txt", true},
        {L"\\" + std::wstring(258, L'a'), true},
        {L"\\" + std::wstring(259, L'a'), false},
        {L"", false},
        {L"Application\\Data", false},
        {L"C:\\Data", false},
        {L"/Application/Data", false},
        {L"\\Data\\a/b", false},
        {L"\\Data<", false},
        {L"\\Data>", false},
        {L"\\Da:ta", false},
        {L"\\Da\"ta", false},
        {L"\\Da|ta", false},
        {L"\\Da?ta", false},
        {L"\\Da*ta", false},
        {L"\\Da\tta", false},
        {L"\\Data\r\n", false},
    };
    for (const auto& c : cases) {
        // The narrowed copy only labels a failure. The check itself gets the wide path.
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(config::IsValidTerminalPath(c.path), c.valid);
    }
}

}  // namespace
