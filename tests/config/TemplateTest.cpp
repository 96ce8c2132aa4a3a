// The shipped template "KorvanetFMT.db" follows the layout the program reads by position.
#include "sqlite/SQLiteStatement.h"
#include "tests/config/ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace SQLite3;
using testsupport::Query;

namespace {

// Walk reads rows by position, so this order is a contract: 1 is the child node table, 2 the
// parameter table, 3 the description.
const std::vector<std::wstring> kNodeColumns = {L"name", L"table_nodes", L"table_listparams", L"description"};
// Position 1 is the kind, 2 the table of choices, 3 the default, 4 the help text and 5 the id.
const std::vector<std::wstring> kParamColumns = {L"name",          L"type",          L"source_data",
                                                 L"default_value", L"param_help_text", L"param_id"};

struct Page {
    std::wstring listTable;
    int depth;
    // True for the "__OPERATION" row itself and for the rows below it.
    bool underOperation;
};

// Walks the page tree anew for each test. It opens the built file itself, not a copy, so tests
// here must only query it.
class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.OpenConnection(testsupport::BuildTreePath(DIST_DIR) + L"\\KorvanetFMT.db");
        Walk(L"nodes_root", 1, false);
    }

    // Goes down depth first, one node table per call. A row can name a parameter page, a child
    // table or both; an empty table_nodes ends that branch. The walk relies on no table being
    // listed below itself.
    void Walk(const std::wstring& nodeTable, int depth, bool underOperation)
    {
        SCOPED_TRACE(nodeTable);
        const CSQLiteTable nodes = Query(m_db, L"SELECT * FROM " + nodeTable);
        // Checked before a row is indexed, since the code below depends on the positions. A failed
        // ASSERT leaves only this call, and the caller goes on with its next row.
        ASSERT_EQ(nodes.columnNames, kNodeColumns);
        ASSERT_GT(nodes.rowCount, 0);
        for (const auto& node : nodes.rows) {
            EXPECT_FALSE(node[3].empty()) << "page without description";
            // Kept per row, so the siblings of "__OPERATION" stay on the other side.
            const bool operation = underOperation || node[0] == L"__OPERATION";
            if (!node[2].empty())
                m_pages.push_back({node[2], depth, operation});
            if (!node[1].empty())
                Walk(node[1], depth + 1, operation);
            m_maxDepth[operation] = std::max(m_maxDepth[operation], depth);
        }
    }

    CSQLiteConnection m_db{L"sqlite_dll.dll"};
    std::vector<Page> m_pages;
    std::map<bool, int> m_maxDepth;
};

TEST_F(TemplateTest, PagesReachAtLeastTwoLevelsBelowTheRootOnBothSides)
{
    // Rows of nodes_root count as depth 1, so 3 means two levels below them. A side without rows
    // would read as 0 from the map and fail.
    EXPECT_GE(m_maxDepth[false], 3);
    EXPECT_GE(m_maxDepth[true], 3);
    EXPECT_GE(Query(m_db, L"SELECT * FROM nodes_root WHERE name <> '__OPERATION' AND table_listparams <> ''").rowCount,
              5);
    const CSQLiteTable operation =
        Query(m_db, L"SELECT table_nodes, table_listparams FROM nodes_root WHERE name = '__OPERATION'");
    ASSERT_EQ(operation.rowCount, 1);
    EXPECT_EQ(operation.rows[0][1], L"listparams_operation");
    EXPECT_EQ(Query(m_db, L"SELECT * FROM listparams_operation WHERE param_id = 'oper_type' AND type = 'text'").rowCount,
              1);
    EXPECT_EQ(Query(m_db, L"SELECT * FROM listparams_options WHERE param_id = 'p_upload_journal_id'").rowCount, 1);
}

TEST_F(TemplateTest, EveryParameterHasItsColumnsInPlaceAHelpTextAndAValidDefault)
{
    const std::set<std::wstring> kinds = {L"text", L"integer", L"multiline text", L"combobox", L"path"};
    std::set<std::wstring> kindsSeen;
    bool operationsChoice = false;
    std::set<std::wstring> listTables;
    for (const Page& page : m_pages) {
        SCOPED_TRACE(page.listTable);
        EXPECT_TRUE(listTables.insert(page.listTable).second) << "list table used twice";
        const CSQLiteTable params = Query(m_db, L"SELECT * FROM " + page.listTable);
        ASSERT_EQ(params.columnNames, kParamColumns);
        ASSERT_GT(params.rowCount, 0);
        std::set<std::wstring> ids;
        for (const auto& param : params.rows) {
            SCOPED_TRACE(param[5]);
            EXPECT_TRUE(ids.insert(param[5]).second) << "param_id twice";
            EXPECT_FALSE(param[0].empty());
            EXPECT_FALSE(param[4].empty()) << "no help text";
            EXPECT_TRUE(kinds.count(param[1])) << "unknown kind";
            kindsSeen.insert(param[1]);
            if (param[1] == L"integer") {
                // The round trip catches a default that is not in plain form: "007" becomes 7,
                // then "7", and differs.
                EXPECT_EQ(std::to_wstring(std::stol(param[3])), param[3]);
            }
            if (param[1] != L"combobox") {
                EXPECT_TRUE(param[2].empty());
                continue;
            }
            operationsChoice = operationsChoice || param[2] == L"combosource_operations";
            // The default holds the id of a choice and goes into the SQL unquoted. A default of 1
            // with choice_yesno would ask for its row WHERE id = 1 and expect exactly one.
            const CSQLiteTable choices = Query(m_db, L"SELECT id, name FROM " + param[2] + L" WHERE id = " + param[3]);
            EXPECT_EQ(choices.rowCount, 1) << "default is not a choice";
        }
    }
    // Compares both ways: each known kind also has to occur at least once in the template.
    EXPECT_EQ(kindsSeen, kinds);
    EXPECT_TRUE(operationsChoice);
}

TEST_F(TemplateTest, ChoiceTablesHaveIdAndNameWithUniqueIds)
{
    const CSQLiteTable sources =
        Query(m_db, L"SELECT name FROM sqlite_master WHERE type = 'table' AND (name LIKE 'choice%' OR name = "
                    L"'combosource_operations')");
    ASSERT_GE(sources.rowCount, 5);
    for (const auto& source : sources.rows) {
        SCOPED_TRACE(source[0]);
        const CSQLiteTable choices = Query(m_db, L"SELECT * FROM " + source[0]);
        EXPECT_EQ(choices.columnNames, (std::vector<std::wstring>{L"id", L"name"}));
        // Ids 0, 1, 1 would give 2 distinct values against 3 rows.
        EXPECT_EQ(Query(m_db, L"SELECT DISTINCT id FROM " + source[0]).rowCount, choices.rowCount);
    }
    EXPECT_EQ(Query(m_db, L"SELECT name FROM choice_yesno ORDER BY id").rows,
              (std::vector<std::vector<std::wstring>>{{L"Нет"}, {L"Да"}}));
}

}  // namespace
