// The configuration printout against a small template of its own: the whole report byte
// for byte, printing again, a locked report and a damaged template.
#include "FullDisk.h"
#include "settings/Paths.h"
#include "config/Notepad.h"
#include "config/PrintCommand.h"
#include "sqlite/SQLiteStatement.h"
#include "tests/config/ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace SQLite3;
using testsupport::Query;

namespace {

// Pages: two global ones with a child page, an empty one, the operation pages two levels
// deep; every kind of parameter, a choice that is not in its table, an unknown kind.
const wchar_t* const kTemplate[] = {
    L"CREATE TABLE nodes_root(name VARCHAR, table_nodes VARCHAR, table_listparams VARCHAR, description VARCHAR)",
    L"INSERT INTO nodes_root VALUES ('Общие', 'nodes_general', 'lp_general', 'о'), ('Пустая', '', 'lp_empty', ''),"
    L" ('__OPERATION', 'nodes_op', 'listparams_operation', ''), ('Обмен', '', '', '')",
    L"CREATE TABLE nodes_general(name VARCHAR, table_nodes VARCHAR, table_listparams VARCHAR, description VARCHAR)",
    L"INSERT INTO nodes_general VALUES ('Сканер', '', 'lp_scanner', '')",
    L"CREATE TABLE nodes_op(name VARCHAR, table_nodes VARCHAR, table_listparams VARCHAR, description VARCHAR)",
    L"INSERT INTO nodes_op VALUES ('Количество', 'nodes_op_sub', 'lp_qty', '')",
    L"CREATE TABLE nodes_op_sub(name VARCHAR, table_nodes VARCHAR, table_listparams VARCHAR, description VARCHAR)",
    L"INSERT INTO nodes_op_sub VALUES ('Документ', '', 'lp_doc', '')",
    L"CREATE TABLE lp_general(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR,"
    L" param_help_text VARCHAR, param_id VARCHAR)",
    L"INSERT INTO lp_general VALUES ('Название', 'text', '', 'Склад ''Центр''; №1', '', 'p_name'),"
    L" ('Приветствие', 'multiline text', '', 'Строка 1' || char(13, 10) || 'Строка 2', '', 'p_welcome'),"
    L" ('Минуты', 'integer', '', '10', '', 'p_minutes'), ('Папка', 'path', '', '\\App\\Data', '', 'p_path'),"
    L" ('Звук', 'combobox', 'choice_yesno', '1', '', 'p_sound'),"
    L" ('Режим', 'combobox', 'choice_yesno', '7', '', 'p_mode'),"
    L" ('Флажок', 'checkbox', '', '1', '', 'p_flag')",
    L"CREATE TABLE lp_empty(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR,"
    L" param_help_text VARCHAR, param_id VARCHAR)",
    L"CREATE TABLE lp_scanner(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR,"
    L" param_help_text VARCHAR, param_id VARCHAR)",
    L"INSERT INTO lp_scanner VALUES ('Символ', 'text', '', '漢€', '', 'p_symbol'),"
    L" ('Без значения', 'text', '', 'x', '', 'p_gone')",
    L"CREATE TABLE listparams_operation(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR,"
    L" param_help_text VARCHAR, param_id VARCHAR)",
    L"INSERT INTO listparams_operation VALUES ('Название типа', 'text', '', 'Новый', '', 'oper_type')",
    L"CREATE TABLE lp_qty(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR,"
    L" param_help_text VARCHAR, param_id VARCHAR)",
    L"INSERT INTO lp_qty VALUES ('Количество', 'integer', '', '1', '', 'q_default'),"
    L" ('Дробное', 'combobox', 'choice_yesno', '0', '', 'q_fraction')",
    L"CREATE TABLE lp_doc(name VARCHAR, type VARCHAR, source_data VARCHAR, default_value VARCHAR,"
    L" param_help_text VARCHAR, param_id VARCHAR)",
    L"INSERT INTO lp_doc VALUES ('Текст запроса', 'text', '', 'Сканируйте', '', 'd_text')",
    L"CREATE TABLE choice_yesno(id INTEGER, name VARCHAR(100))",
    L"INSERT INTO choice_yesno VALUES (0, 'Нет'), (1, 'Да')",
};

// Windows-1251 written out by hand: ASCII, the Cyrillic letters, '№' and '€'.
std::string Cp1251(const std::wstring& text)
{
    // Converts without the Windows code page functions, so an expected report doesn't depend on
    // the conversion being tested. Only the characters listed here have a byte. The letter Ё, for
    // one, lies outside the А to я range and would be reported as a failure.
    std::string bytes;
    for (wchar_t c : text) {
        // The 64 letters from А to я stand in one unbroken run in Unicode and in the code page, so
        // one offset serves them all: 'ж' is U+0436, 0x26 after 'А', and becomes 0xE6.
        if (c < 0x80)
            bytes += static_cast<char>(c);
        else if (c >= L'А' && c <= L'я')
            bytes += static_cast<char>(0xC0 + (c - L'А'));
        else if (c == L'№')
            bytes += '\xB9';
        else if (c == L'€')
            bytes += '\x88';
        else
            ADD_FAILURE() << "no byte for U+" << std::hex << static_cast<int>(c);
    }
    // An unknown character adds a failure but doesn't stop the loop, so the string comes back one
    // byte short and the test carries on.
    return bytes;
}

// Gives each test a project made from kTemplate and puts a recorder in Notepad's place. The tests
// change values in the working database, print, and compare the bytes of the report with text
// assembled by hand.
class ConfigPrintoutTest : public testsupport::ProgramFolderTest {
protected:
    // A failed ASSERT here leaves SetUp early; the test body is then skipped, but TearDown still
    // runs.
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        const std::wstring templatePath = m_folder.File(L"small.db");
        {
            // The inner scope ends this connection's life before the project opens the same file
            // as its template.
            CSQLiteConnection small(L"sqlite_dll.dll");
            small.OpenConnection(templatePath);
            // The statements run in array order, which matters because each INSERT needs the table
            // created just before it.
            for (const wchar_t* sql : kTemplate)
                small.Exec(sql);
        }
        ASSERT_TRUE(m_project.OpenTemplate(templatePath));
        m_projectPath = m_folder.File(L"склад.kvc");
        ASSERT_TRUE(m_project.CreateProject(m_projectPath));
        // Leaves a parameter that the template lists but the project has no value for. The
        // expected reports have no line for it, not even one with its default 'x'.
        m_project.WorkConnection().Exec(L"DELETE FROM ParamsValue WHERE param_id = 'p_gone'");
        m_reportPath = m_folder.File(L"configuration.txt");
        // The lambda holds a pointer to this fixture, so it must not stay installed after the test
        // ends. It stores the path and starts no process.
        config::SetNotepadLauncher([this](const std::wstring& path) { m_notepad.push_back(path); });
    }

    void TearDown() override
    {
        // Takes out the launcher that points at this fixture before the fixture is destroyed.
        config::SetNotepadLauncher(nullptr);
        ProgramFolderTest::TearDown();
    }

    // An operation type with the pages' defaults, at position n of the display order.
    void AddOperationType(int id, const std::wstring& name, int n)
    {
        // Type ids are stored as text in ParamsValue and SortOrderOperTypes, so the number is
        // turned into a string once and used for both.
        const std::wstring text = std::to_wstring(id);
        // These are the lists of the operation page itself and of the two levels of pages below
        // it. Each gets its own set of default rows for this type.
        for (const wchar_t* list : {L"listparams_operation", L"lp_qty", L"lp_doc"})
            m_project.InsertDefaultParams(list, text);
        // Must follow the inserts: SetValue only updates, so without the default row the type
        // would silently keep the name 'Новый'.
        SetValue(id, L"oper_type", name);
        CSQLiteStatement order(m_project.WorkConnection(), L"INSERT INTO SortOrderOperTypes(n, OperType) VALUES(?1, ?2)");
        order.BindInt(1, n);
        order.BindText(2, text);
        order.StepAll();
    }

    // Changes a value that already exists. When no row matches, the UPDATE touches nothing and
    // raises no error, so a mistyped id or parameter shows up only in the report.
    void SetValue(int operTypeId, const std::wstring& paramId, const std::wstring& value)
    {
        CSQLiteStatement update(m_project.WorkConnection(),
                                L"UPDATE ParamsValue SET value = ?1 WHERE OperTypeID = ?2 AND param_id = ?3");
        update.BindText(1, value);
        // Rows of the global pages carry the four-letter text NULL, not an SQL null, so an
        // ordinary comparison finds them. Passing 0 selects those rows.
        update.BindText(2, operTypeId ? std::to_wstring(operTypeId) : L"NULL");
        update.BindText(3, paramId);
        update.StepAll();
    }

    // The project path is encoded too, so a folder name with a character that Cp1251 doesn't list
    // makes the test fail.
    std::string Header() const { return Cp1251(L"Распечатка конфигурации: " + m_projectPath + L"\r\n\r\n"); }

    // Files of the folder that the printout may have left behind.
    std::vector<std::wstring> LeftoverFiles() const { return testsupport::FindFiles(m_folder.File(L"*.tmp")); }

    CConfigProject m_project;
    std::wstring m_projectPath;
    std::wstring m_reportPath;
    // One entry for each launch, in order, so both the number of launches and the file shown can
    // be checked.
    std::vector<std::wstring> m_notepad;
};

// Covers the report's layout: two spaces of indent for each level, a page's parameters at the same
// indent as its name, and the operation pages repeated for each type.
TEST_F(ConfigPrintoutTest, WholeReportWithTwoOperationTypesInDisplayOrder)
{
    // The display position runs against the id: type 1 stands at 5 and type 2 at 3, so 'Расход'
    // has to be printed first.
    AddOperationType(1, L"Приход", 5);
    AddOperationType(2, L"Расход", 3);
    // Only type 2 is changed. Its pages must show 5 and 'Да' while type 1 keeps 1 and 'Нет', which
    // proves that values are read by type.
    SetValue(2, L"q_default", L"5");
    SetValue(2, L"q_fraction", L"1");

    ASSERT_TRUE(m_project.PrintConfiguration(m_reportPath));

    const std::string expected = Header() + Cp1251(L"Общие\r\n"
                                                   L"Название: Склад 'Центр'; №1\r\n"
                                                   L"Приветствие: Строка 1\r\nСтрока 2\r\n"
                                                   L"Минуты: 10\r\n"
                                                   L"Папка: \\App\\Data\r\n"
                                                   L"Звук: Да\r\n"
                                                   L"Режим: ???\r\n"
                                                   L"  Сканер\r\n"
                                                   L"  Символ: ") +
                                 "?" + Cp1251(L"€\r\n"
                                              L"Пустая\r\n"
                                              L"Операция: Расход\r\n"
                                              L"  Количество\r\n"
                                              L"  Количество: 5\r\n"
                                              L"  Дробное: Да\r\n"
                                              L"    Документ\r\n"
                                              L"    Текст запроса: Сканируйте\r\n"
                                              L"Операция: Приход\r\n"
                                              L"  Количество\r\n"
                                              L"  Количество: 1\r\n"
                                              L"  Дробное: Нет\r\n"
                                              L"    Документ\r\n"
                                              L"    Текст запроса: Сканируйте\r\n"
                                              L"Обмен\r\n");
    EXPECT_EQ(testsupport::ReadBytes(m_reportPath), expected);
    EXPECT_EQ(m_notepad, std::vector<std::wstring>{m_reportPath});
    // A printout that succeeds must also clear up its temporary files.
    EXPECT_TRUE(LeftoverFiles().empty());
}

TEST_F(ConfigPrintoutTest, ProjectWithoutOperationTypesPrintsTheGlobalPagesOnly)
{
    // With its values gone, the first page still prints its name and its child page. The operation
    // page vanishes, as there is no type to print it for, and 'Обмен' after it remains.
    m_project.WorkConnection().Exec(L"DELETE FROM ParamsValue WHERE place_id = 'lp_general'");

    ASSERT_TRUE(m_project.PrintConfiguration(m_reportPath));

    EXPECT_EQ(testsupport::ReadBytes(m_reportPath),
              Header() + Cp1251(L"Общие\r\n  Сканер\r\n  Символ: ") + "?" + Cp1251(L"€\r\nПустая\r\nОбмен\r\n"));
}

TEST_F(ConfigPrintoutTest, ValueLongerThanALineBufferIsWrittenWhole)
{
    // The value has 1500 letters, a line break and 1500 more, 3002 characters in all, so a fixed
    // buffer shorter than that would cut it.
    const std::wstring longText = std::wstring(1500, L'Ж') + L"\r\n" + std::wstring(1500, L'ж');
    SetValue(0, L"p_name", longText);

    ASSERT_TRUE(m_project.PrintConfiguration(m_reportPath));

    const std::string report = testsupport::ReadBytes(m_reportPath);
    // The search includes the line break before the name and the whole start of the next
    // parameter, so a value cut short or run into its neighbour isn't found.
    EXPECT_NE(report.find(Cp1251(L"\r\nНазвание: " + longText + L"\r\nПриветствие: ")), std::string::npos);
}

TEST_F(ConfigPrintoutTest, PrintingAgainReplacesTheEarlierReport)
{
    ASSERT_TRUE(m_project.PrintConfiguration(m_reportPath));
    SetValue(0, L"p_minutes", L"25");
    ASSERT_TRUE(m_project.PrintConfiguration(m_reportPath));

    const std::string report = testsupport::ReadBytes(m_reportPath);
    EXPECT_NE(report.find(Cp1251(L"\r\nМинуты: 25\r\n")), std::string::npos);
    // Together with the header at position 0, this rules out a second report appended to the
    // first: the old line with 10 would still be there.
    EXPECT_EQ(report.find(Cp1251(L"Минуты: 10")), std::string::npos);
    EXPECT_EQ(report.find(Header()), 0u);
    EXPECT_EQ(m_notepad.size(), 2u);
    EXPECT_TRUE(LeftoverFiles().empty());
}

TEST_F(ConfigPrintoutTest, LockedReportStaysAsItWasAndNotepadIsNotStarted)
{
    testsupport::WriteBytes(m_reportPath, "earlier report\r\n");
    // Share mode 0 keeps everyone else from opening the file until the handle is closed, much as
    // another program holding the report would.
    HANDLE lock = ::CreateFileW(m_reportPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);

    EXPECT_FALSE(m_project.PrintConfiguration(m_reportPath));
    ::CloseHandle(lock);

    // Read only after the handle is closed, because the lock would turn this reader away as well.
    EXPECT_EQ(testsupport::ReadBytes(m_reportPath), "earlier report\r\n");
    EXPECT_TRUE(m_notepad.empty());
    EXPECT_TRUE(LeftoverFiles().empty());
}

TEST_F(ConfigPrintoutTest, FullDiskLeavesTheEarlierReportWhole)
{
    testing_support::FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << disk.Reason();
    // The first printout goes through while there is still room, so that a complete report exists
    // before the disk is filled.
    const std::wstring report = disk.File(L"configuration.txt");
    ASSERT_TRUE(m_project.PrintConfiguration(report));
    const std::string earlier = testsupport::ReadBytes(report);
    ASSERT_TRUE(disk.Fill());

    EXPECT_FALSE(m_project.PrintConfiguration(report));

    EXPECT_EQ(testsupport::ReadBytes(report), earlier);
    // The single entry comes from the first printout; the failed one must not open the old report
    // as though it were new.
    EXPECT_EQ(m_notepad, std::vector<std::wstring>{report});
    // Searches the small disk itself, since LeftoverFiles looks only in the test folder.
    EXPECT_TRUE(testsupport::FindFiles(disk.File(L"*.tmp")).empty());
}

// The cases run in this order: each keeps what the one before it changed.
TEST_F(ConfigPrintoutTest, PrintCommandShowsOneMessageAndKeepsTheEarlierReport)
{
    // The second case damages the operation pages, which are printed for existing types only, so
    // one type is needed to reach them.
    AddOperationType(1, L"Приход", 1);
    SetProjectPaths(m_projectPath);
    CreateProjectFilesFolder(m_projectPath);
    const std::wstring report = Paths().dataFolder + L"configuration.txt";
    testsupport::WriteBytes(report, "earlier report\r\n");

    // In the second case nodes_op leads to nodes_op_sub and that leads back to nodes_op, a walk
    // without end unless it is detected. The template is still damaged in the third case, so its
    // message also shows that the missing project is noticed before the pages are read.
    const struct {
        const char* name;
        std::function<void()> arrange;
        bool lockReport;
        std::wstring text;
        std::wstring caption;
        UINT flags;
    } cases[] = {
        {"report open elsewhere", [] {}, true,
         L"Не удалось создать файл отчета!\nВозможно файл открыт другим приложением.", L"Ошибка!",
         MB_OK | MB_ICONEXCLAMATION},
        {"page table listed below itself",
         [this] { m_project.TemplateConnection().Exec(L"UPDATE nodes_op_sub SET table_nodes = 'nodes_op'"); }, false,
         L"Function: CNodeTablePath\nErrCode: -1\n\nMessage:\nШаблон конфигурации поврежден: таблица страниц "
         L"\"nodes_op\" входит сама в себя.",
         L"Error SQLite.[]", MB_OK | MB_ICONERROR},
        {"no project", [] { Paths().projectPath.clear(); }, false, L"Не открыта конфигурация!", L"Ошибка!",
         MB_OK | MB_ICONEXCLAMATION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // A new recorder for each case, so the count below covers only the boxes of this one call.
        testsupport::MessageBoxRecorder boxes;
        HANDLE lock = c.lockReport ? ::CreateFileW(report.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                                   : INVALID_HANDLE_VALUE;
        EXPECT_FALSE(OnPrintConfiguration(m_project));
        // Released before the report is read below, which the exclusive lock would prevent.
        if (lock != INVALID_HANDLE_VALUE)
            ::CloseHandle(lock);
        // Has to be an ASSERT: the following lines index the first box, which wouldn't exist if
        // nothing had been shown.
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, c.text);
        EXPECT_EQ(boxes.Boxes()[0].caption, c.caption);
        EXPECT_EQ(boxes.Boxes()[0].flags, c.flags);
        EXPECT_EQ(testsupport::ReadBytes(report), "earlier report\r\n");
    }
    EXPECT_TRUE(m_notepad.empty());
}

TEST_F(ConfigPrintoutTest, PrintCommandWritesIntoTheDataFolder)
{
    SetProjectPaths(m_projectPath);
    CreateProjectFilesFolder(m_projectPath);

    // Unlike the direct calls above, the command is given no path and picks the report's place
    // from the current project paths, which is why they are set first.
    EXPECT_TRUE(OnPrintConfiguration(m_project));

    const std::wstring report = Paths().dataFolder + L"configuration.txt";
    EXPECT_EQ(m_notepad, std::vector<std::wstring>{report});
    EXPECT_EQ(testsupport::ReadBytes(report).find(Header()), 0u);
}

}  // namespace
