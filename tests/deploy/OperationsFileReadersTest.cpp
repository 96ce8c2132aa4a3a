// The operations directory is read by four callers through one reader of records: each
// meets the same file with a short line, an empty line, an identifier that is no number and
// a line longer than the line buffer, and applies its own rule to the short records.
#include "settings/Paths.h"
#include "catalog/DirectoryLineReader.h"
#include "config/OperationChoices.h"
#include "deploy/OperationList.h"
#include "deploy/TerminalDatabase.h"
#include "loader/DirectoryFile.h"
#include "sqlite/SQLiteStatement.h"
#include "tests/config/ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace SQLite3;
using testsupport::Query;
using Rows = std::vector<std::vector<std::wstring>>;

namespace {

// The long line is 1,111 bytes: its first 1,023 bytes ("5;3;x...") and the rest ("x...;1;2005")
// reach every reader as two records of three fields each.
const std::string kLongLine = "5;3;" + std::string(1100, 'x') + ";1;2005";
const std::string kFile = "1;3;Priemka;1;2001\r\n"
                          "\r\n"                    // empty line
                          "abc;3;Otgruzka;1;2002\r\n" // identifier without digits
                          "7;3;Vozvrat;1\r\n"        // short: four fields
                          + kLongLine + "\r\n"       // long
                          "\r\n";                    // trailing line break

class OperationsFileReadersTest : public testsupport::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(m_project.OpenTemplate(m_folder.File(L"KorvanetFMT.db")));
        const std::wstring path = m_folder.File(L"shop.kvc");
        ASSERT_TRUE(m_project.CreateProject(path));
        SetProjectPaths(path);
        ::CreateDirectoryW(Paths().dataFolder.c_str(), nullptr);
        testsupport::WriteBytes(Paths().operationsPath, kFile);
    }

    std::vector<std::wstring> BoxTexts() const
    {
        std::vector<std::wstring> texts;
        for (const testsupport::ShownBox& box : m_boxes.Boxes())
            texts.push_back(box.text);
        return texts;
    }

    CConfigProject m_project;
};

Rows Sorted(Rows rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

const std::wstring kPieceTwo = std::wstring(81, L'x');

TEST_F(OperationsFileReadersTest, EveryCallerSkipsEmptyLinesReadsIdsAlikeAndAppliesItsOwnRuleToShortRecords)
{
    // The grid editor: a record needs three fields; all five records are rows, the empty
    // lines none. The identifier "abc" stays as text and counts 0 for numbering.
    CDirectoryFile grid(DirectoryKind::Operations);
    ASSERT_EQ(grid.Read(Paths().operationsPath, ';', nullptr), DirectoryReadResult::Read);
    std::vector<std::wstring> firstFields;
    for (const CDirectoryFile::Row& row : grid.Rows())
        firstFields.push_back(row[0]);
    EXPECT_EQ(firstFields, (std::vector<std::wstring>{L"1", L"abc", L"7", L"5", kPieceTwo}));
    EXPECT_EQ(grid.HighestId(), 7);

    // The configurator's choices: four fields; the first shorter record (the long line's
    // first piece) stops the list with its warning, the rows before it stay.
    EXPECT_FALSE(config::LoadOperationChoices(m_project, Paths().operationsPath));
    EXPECT_EQ(Query(m_project.TemplateConnection(), L"SELECT id, name FROM combosource_operations").rows,
              (Rows{{L"0", L""}, {L"1", L"Priemka"}, {L"0", L"Otgruzka"}, {L"7", L"Vozvrat"}}));
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"Ошибка!\nФайл операций поврежден или содержит неправильные данные!"});

    // The load dialog's list: five fields; the short line makes the file malformed.
    const OperationList list = ReadOperationList(Paths().operationsPath);
    EXPECT_EQ(list.outcome, OperationList::Outcome::Malformed);
    EXPECT_TRUE(list.operations.empty());

    // The terminal's database: five fields; shorter records are skipped, the rest stored
    // with the same identifiers as the choices.
    std::wstring database = m_folder.File(L"mainbase.db");
    ASSERT_TRUE(BuildTerminalDatabase(m_project, Paths().operationsPath, database, -1));
    CSQLiteConnection device(L"sqlite_dll.dll");
    device.OpenConnection(database);
    EXPECT_EQ(Query(device, L"SELECT oper_id, oper_name FROM operations ORDER BY oper_id").rows,
              (Rows{{L"0", L"Otgruzka"}, {L"1", L"Priemka"}}));
}

// Without the short records all four callers list the same operations.
TEST_F(OperationsFileReadersTest, AFileOfWholeRecordsGivesEveryCallerTheSameOperations)
{
    testsupport::WriteBytes(Paths().operationsPath, "\r\n1;3;Priemka;1;2001\r\n\r\nabc;3;Otgruzka;1;2002\r\n\r\n");

    CDirectoryFile grid(DirectoryKind::Operations);
    ASSERT_EQ(grid.Read(Paths().operationsPath, ';', nullptr), DirectoryReadResult::Read);
    Rows gridRows;
    for (const CDirectoryFile::Row& row : grid.Rows())
        gridRows.push_back({std::to_wstring(RecordId(row[0])), row[2]});

    EXPECT_TRUE(config::LoadOperationChoices(m_project, Paths().operationsPath));
    const Rows choices = Query(m_project.TemplateConnection(), L"SELECT id, name FROM combosource_operations WHERE "
                                                               L"rowid > 1").rows;

    const OperationList list = ReadOperationList(Paths().operationsPath);
    ASSERT_EQ(list.outcome, OperationList::Outcome::Read);
    Rows listed;
    for (const OperationEntry& entry : list.operations)
        listed.push_back({std::to_wstring(entry.id), entry.name});

    std::wstring database = m_folder.File(L"mainbase.db");
    ASSERT_TRUE(BuildTerminalDatabase(m_project, Paths().operationsPath, database, -1));
    CSQLiteConnection device(L"sqlite_dll.dll");
    device.OpenConnection(database);
    const Rows stored = Query(device, L"SELECT oper_id, oper_name FROM operations").rows;

    const Rows expected{{L"1", L"Priemka"}, {L"0", L"Otgruzka"}};
    EXPECT_EQ(gridRows, expected);
    EXPECT_EQ(choices, expected);
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(Sorted(stored), Sorted(expected));
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

}  // namespace
