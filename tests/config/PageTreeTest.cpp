// The view of the project's page tree and parameter list on real tree and list controls,
// and the operation type commands that work on tree items.
#include "settings/Paths.h"
#include "config/ConfigProjectView.h"
#include "sqlite/SQLiteStatement.h"
#include "tests/config/ProjectTestSupport.h"
#include "tests/config/TreeItems.h"

#include <gtest/gtest.h>

#include <commctrl.h>

using namespace SQLite3;
using testsupport::Query;
using testsupport::Single;
using Rows = std::vector<std::vector<std::wstring>>;

namespace {

// Fixture with a real tree and list, hidden because neither has WS_VISIBLE, and a new project made
// from the template. Tests change data through the view or by SQL, then read back what the
// controls hold.
class PageTreeTest : public testsupport::ProgramFolderTest {
protected:
    // The base goes first because m_folder is used below. A failed ASSERT here makes gtest skip
    // the test body but still run TearDown.
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // The tree and list window classes must be registered before CreateWindowExW can find them
        // by name.
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
        ::InitCommonControlsEx(&controls);
        // No message loop is needed: the TreeView_ and ListView_ macros send messages to windows
        // of the same thread, which are handled before the call returns.
        m_tree = ::CreateWindowExW(0, WC_TREEVIEWW, L"", WS_POPUP, 0, 0, 300, 400, nullptr, nullptr, nullptr, nullptr);
        m_list = ::CreateWindowExW(0, WC_LISTVIEWW, L"", WS_POPUP | LVS_REPORT, 0, 0, 500, 400, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_TRUE(m_tree && m_list);
        m_view.Attach(m_tree, m_list);
        // Both columns exist before the first fill because ListRows reads subitems 0 and 1. Only
        // the width is valid in the mask, so the columns have no heading.
        for (int column = 0; column < 2; ++column) {
            LVCOLUMNW c{};
            c.mask = LVCF_WIDTH;
            c.cx = 200;
            ListView_InsertColumn(m_list, column, &c);
        }
        // The template is opened before the project is created, the same order MakeProject uses in
        // the command tests. The new project has no operation type yet, so the first AddType gives
        // id 1.
        ASSERT_TRUE(m_project.OpenTemplate(m_folder.File(L"KorvanetFMT.db")));
        ASSERT_TRUE(m_project.CreateProject(m_folder.File(L"shop.kvc")));
        SetProjectPaths(m_folder.File(L"shop.kvc"));
    }

    // The windows go first, while the view and the project still exist; those are members and die
    // later with the fixture object.
    void TearDown() override
    {
        ::DestroyWindow(m_tree);
        ::DestroyWindow(m_list);
        ProgramFolderTest::TearDown();
    }

    // SQL run here goes to the project's working tables without the view's knowledge. The controls
    // show the change only after the next RefreshTree or FillParamList.
    CSQLiteConnection& Work() { return m_project.WorkConnection(); }

    // Returns the new id as text, "1" for the first type and "2" for the second. EXPECT is used
    // because the ASSERT macros cannot return from a function that has a value.
    std::wstring AddType(const std::wstring& name)
    {
        std::wstring id;
        EXPECT_TRUE(m_project.AddOperationType(name, id));
        return id;
    }


    // The tree as indented lines, one per item.
    std::wstring Label(HTREEITEM item) const { return testsupport::Label(m_tree, item); }
    // The search goes below the direct children: "Доступ" is found from the root although it lies
    // under "Общие настройки". Page labels such as "Адрес" repeat under each type, so pass the
    // type's item as parent when more than one type exists.
    HTREEITEM Find(const std::wstring& label, HTREEITEM parent = TVI_ROOT) const
    {
        return testsupport::Find(m_tree, label, parent);
    }

    // Depth-first walk: an item comes before its children, and each level adds two spaces.
    // "Документ" lies at depth 2 (type, "Запросы", "Документ") and so gets four. Comparing the
    // lines checks order and nesting together.
    std::vector<std::wstring> Outline(HTREEITEM parent = TVI_ROOT, int depth = 0) const
    {
        std::vector<std::wstring> lines;
        for (HTREEITEM item = TreeView_GetChild(m_tree, parent); item; item = TreeView_GetNextSibling(m_tree, item)) {
            lines.push_back(std::wstring(2 * depth, L' ') + Label(item));
            for (const std::wstring& line : Outline(item, depth + 1))
                lines.push_back(line);
        }
        return lines;
    }

    // The root's children from the operation node's place on: the operation types.
    std::vector<std::wstring> TypeLabels() const
    {
        // Only top-level items are visited, since a type's item stands beside the global pages and
        // not below them. The view itself decides which of them are types.
        std::vector<std::wstring> labels;
        for (HTREEITEM item = TreeView_GetRoot(m_tree); item; item = TreeView_GetNextSibling(m_tree, item))
            if (m_view.IsOperationTypeNode(item))
                labels.push_back(Label(item));
        return labels;
    }


    Rows ListRows() const
    {
        Rows rows;
        for (int row = 0; row < ListView_GetItemCount(m_list); ++row) {
            std::vector<std::wstring> cells;
            for (int column = 0; column < 2; ++column) {
                // Zeroed for each cell, so a cell without text reads as an empty string and not as
                // the previous cell's text. Text beyond 255 characters would be cut.
                wchar_t text[256] = {};
                ListView_GetItemText(m_list, row, column, text, 256);
                cells.push_back(text);
            }
            rows.push_back(cells);
        }
        return rows;
    }


    // m_project must stay declared before m_view: members are initialized in declaration order,
    // and the view is constructed from the project.
    CConfigProject m_project;
    CConfigProjectView m_view{m_project};
    HWND m_tree = nullptr;
    HWND m_list = nullptr;
};

// The branch every type has, indented as Outline prints it, so it can be appended directly after a
// type's label. Two spaces mark a page of the type, four a page below "Запросы".
const std::vector<std::wstring> kTypePages = {
    L"  Ввод количества", L"  Подтверждения", L"  Запросы", L"    Документ", L"    Адрес", L"    Исполнитель",
    L"  Контроль плана",  L"  Поиск товара"};

// Covers the whole outline, the page record behind an item and selection by type id. The second
// type is moved in front of the first, so order by id and order by position give different trees.
TEST_F(PageTreeTest, TheTreeHoldsTheGlobalPagesAndOneBranchPerTypeInDisplayOrder)
{
    AddType(L"Приёмка");
    AddType(L"Склад 'Север'");
    // Positions start at 1, so 0 puts type 2 before type 1.
    Work().Exec(L"UPDATE SortOrderOperTypes SET n = 0 WHERE OperType = '2'");
    // Cleared after the set-up, so that the check below sees only what RefreshTree itself does to
    // the flag.
    m_project.SetModified(false);

    ASSERT_TRUE(m_view.RefreshTree());
    // A type's label is its name and its id in parentheses. The id is not the position: "Склад
    // 'Север' (2)" stands first among the types.
    std::vector<std::wstring> expected = {L"Общие настройки", L"  Журнал сканирования", L"    Очистка журнала",
                                          L"  Доступ",        L"Сканер",               L"  Символики штрихкодов",
                                          L"  Весовой товар",  L"Звук и вибрация",      L"Экран",
                                          L"Обмен данными",   L"  Папки на терминале",  L"Склад 'Север' (2)"};
    expected.insert(expected.end(), kTypePages.begin(), kTypePages.end());
    expected.push_back(L"Приёмка (1)");
    expected.insert(expected.end(), kTypePages.begin(), kTypePages.end());
    EXPECT_EQ(Outline(), expected);
    EXPECT_FALSE(m_project.IsModified()) << "a complete project gains nothing";

    // Pages below a type belong to it; the others are global.
    const struct {
        HTREEITEM item;
        // A global page carries the text "NULL" for both type fields, not an empty string. An
        // empty listTable means a page without parameters of its own, such as "Запросы", which
        // only groups other pages.
        std::wstring operTypeId, operTypeName, listTable;
        bool typeNode;
    } cases[] = {
        {Find(L"Доступ"), L"NULL", L"NULL", L"listparams_security", false},
        {Find(L"Приёмка (1)"), L"1", L"Приёмка", L"listparams_operation", true},
        {Find(L"Адрес", Find(L"Склад 'Север' (2)")), L"2", L"Склад 'Север'", L"listparams_op_address", false},
        {Find(L"Запросы", Find(L"Приёмка (1)")), L"1", L"Приёмка", L"", false},
    };
    for (const auto& c : cases) {
        const PageNode* page = m_view.FindPage(c.item);
        // Fatal, because the lines below dereference the record.
        ASSERT_NE(page, nullptr);
        SCOPED_TRACE(page->listTable);
        EXPECT_EQ(page->operTypeId, c.operTypeId);
        EXPECT_EQ(page->operTypeName, c.operTypeName);
        EXPECT_EQ(page->listTable, c.listTable);
        EXPECT_FALSE(page->description.empty());
        EXPECT_EQ(m_view.IsOperationTypeNode(c.item), c.typeNode);
    }

    m_view.SelectOperationType(L"2");
    EXPECT_EQ(TreeView_GetSelection(m_tree), Find(L"Склад 'Север' (2)"));
    // An id that no type has clears the selection; type 2 was selected just before, so the null
    // result is a real change.
    m_view.SelectOperationType(L"9");
    EXPECT_EQ(TreeView_GetSelection(m_tree), nullptr);
}

// RefreshTree also repairs the project: a parameter the template knows but the project has no row
// for gets its default while the tree is built.
TEST_F(PageTreeTest, ATemplateThatGrewFillsTheMissingValuesWithDefaultsAndMarksTheProjectModified)
{
    AddType(L"Приёмка");
    AddType(L"Отгрузка");
    // Removes one global row and the op_qty_max row of both types. With the row removed next, four
    // are missing, and the fill has to work per type and for global pages.
    Work().Exec(L"DELETE FROM ParamsValue WHERE param_id IN ('p_welcome_text', 'op_qty_max')");
    // Only type 2 loses its hint. Type 1 keeps its row, so a fill that added a row for each type
    // regardless would show up below as a duplicate.
    Work().Exec(L"DELETE FROM ParamsValue WHERE OperTypeID = 2 AND param_id = 'oper_hint'");
    m_project.SetModified(false);

    ASSERT_TRUE(m_view.RefreshTree());
    EXPECT_TRUE(m_project.IsModified());
    EXPECT_EQ(Query(Work(), L"SELECT OperTypeID, param_id, value FROM ParamsValue WHERE param_id IN "
                            L"('p_welcome_text', 'op_qty_max', 'oper_hint') ORDER BY param_id, OperTypeID")
                  .rows,
              (Rows{{L"1", L"op_qty_max", L"9999"},
                    {L"2", L"op_qty_max", L"9999"},
                    {L"1", L"oper_hint", L""},
                    {L"2", L"oper_hint", L""},
                    {L"NULL", L"p_welcome_text", L"Добро пожаловать!\nОтсканируйте бейдж исполнителя."}}));

    // Once whole, a rebuild adds nothing.
    const std::wstring before = testsupport::ProjectRows(Work());
    ASSERT_TRUE(m_view.RefreshTree());
    EXPECT_EQ(testsupport::ProjectRows(Work()), before);
}

// A build that fails must leave the project's rows and its modified flag as they were, even when
// it had values to add.
TEST_F(PageTreeTest, ADamagedTemplateStopsTheBuildWithItsMessageAndChangesNothing)
{
    AddType(L"Приёмка");
    // Gives the build a value to fill in. Without it nothing would be written in any case, and the
    // comparison of rows could not show a half-finished fill.
    Work().Exec(L"DELETE FROM ParamsValue WHERE param_id = 'op_qty_max'");
    m_project.SetModified(false);
    const std::wstring before = testsupport::ProjectRows(Work());

    for (const testsupport::TemplateDamage& damage : testsupport::TemplateDamages()) {
        SCOPED_TRACE(damage.change);
        // The damage lasts only for the callback; the build after the loop needs the template
        // whole again.
        testsupport::WithDamagedTemplate(m_project.TemplateConnection(), damage,
                                         [&] { EXPECT_FALSE(m_view.RefreshTree()); });
        // Fatal, because back() on an empty list is undefined.
        ASSERT_FALSE(m_boxes.Boxes().empty());
        EXPECT_NE(m_boxes.Boxes().back().text.find(damage.message), std::wstring::npos);
        EXPECT_EQ(testsupport::ProjectRows(Work()), before);
        EXPECT_FALSE(m_project.IsModified());
    }
    // The window stays usable: the next build is whole.
    EXPECT_TRUE(m_view.RefreshTree());
    // "Поиск товара" is the last page of a type's branch, so finding it shows that the branch was
    // built to its end.
    EXPECT_NE(Find(L"Поиск товара", Find(L"Приёмка (1)")), nullptr);
}

// The list shows a choice by its name, not by the stored number. The cases are a known choice, an
// unknown one, a choice added to the template, a missing row and a text with a line break.
TEST_F(PageTreeTest, TheListShowsEveryKindOfValueAndTheNameOfAChoice)
{
    AddType(L"Приёмка");
    Work().Exec(L"UPDATE ParamsValue SET value = '3' WHERE param_id = 'oper_kind'");
    Work().Exec(L"UPDATE ParamsValue SET value = '9' WHERE param_id = 'p_upload_journal_id'");
    // The name for choice 5 is added to the template, while the project stores only the number
    // '5'.
    m_project.TemplateConnection().Exec(L"INSERT INTO combosource_operations VALUES(5, 'Отгрузка со склада')");
    Work().Exec(L"UPDATE ParamsValue SET value = '5' WHERE param_id = 'p_start_operation'");
    ASSERT_TRUE(m_view.RefreshTree());
    // Must come after RefreshTree, which would put the missing row back with its default. This way
    // FillParamList meets a parameter that has no stored value.
    Work().Exec(L"DELETE FROM ParamsValue WHERE param_id = 'p_idle_lock_minutes'");

    // The rows come in page order, and a parameter whose value cannot be shown keeps its row with
    // an empty cell.
    ASSERT_TRUE(m_view.FillParamList(Find(L"Общие настройки")));
    EXPECT_EQ(ListRows(), (Rows{{L"Название точки учёта", L"Склад №1"},
                                {L"Операция при запуске", L"Отгрузка со склада"},
                                {L"Выгружать идентификатор записи журнала", L""},  // no choice 9
                                {L"Блокировка при бездействии, мин", L""},           // no stored value
                                {L"Текст на экране приветствия",  // one line in the cell
                                 L"Добро пожаловать! Отсканируйте бейдж исполнителя."}}));

    ASSERT_TRUE(m_view.FillParamList(Find(L"Папки на терминале")));
    EXPECT_EQ(ListRows(), (Rows{{L"Папка справочников", L"\\Application\\Pelvor\\Data"},
                                {L"Папка резервных копий журнала", L"\\Application\\Pelvor\\Backup"}}));

    ASSERT_TRUE(m_view.FillParamList(Find(L"Приёмка (1)")));
    EXPECT_EQ(ListRows()[0], (std::vector<std::wstring>{L"Название типа операции", L"Приёмка"}));
    EXPECT_EQ(ListRows()[1], (std::vector<std::wstring>{L"Вид учёта", L"Перемещение"}));

    // A page without parameters, and no page at all, leave the list empty.
    ASSERT_TRUE(m_view.FillParamList(Find(L"Запросы")));
    // The list still held the type's rows from the fill before, so being empty shows that a fill
    // clears first.
    EXPECT_TRUE(ListRows().empty());
    // No item counts as success: the call returns true with nothing to list.
    ASSERT_TRUE(m_view.FillParamList(nullptr));
    EXPECT_TRUE(ListRows().empty());
}

// The copy gets a new id and its own rows, and nothing but the name may differ from the source
// type.
TEST_F(PageTreeTest, CopyTakesEveryValueOfTheTypeUnderTheNewNameAtTheEnd)
{
    AddType(L"Приёмка");
    AddType(L"Отгрузка");
    // The doubled apostrophe is SQL's way to write one, so the stored text is O'Brien; DROP TABLE
    // ParamsValue. The copy has to carry it unchanged as data.
    Work().Exec(L"UPDATE ParamsValue SET value = 'O''Brien; DROP TABLE ParamsValue' WHERE OperTypeID = 1 AND "
                L"param_id = 'oper_hint'");
    // 77 differs from the default 9999, so a copy that merely took defaults would be noticed.
    Work().Exec(L"UPDATE ParamsValue SET value = '77' WHERE OperTypeID = 1 AND param_id = 'op_qty_max'");
    ASSERT_TRUE(m_view.RefreshTree());

    std::wstring id;
    ASSERT_TRUE(m_view.CopyOperationType(Find(L"Приёмка (1)"), L"Склад 'Север'", id));
    EXPECT_EQ(id, L"3");
    // Ordering by rowid compares the order of the rows as well as their content. oper_type is left
    // out because the copy has a different name there.
    EXPECT_EQ(Query(Work(), L"SELECT place_id, param_id, value FROM ParamsValue WHERE OperTypeID = 3 AND param_id <> "
                            L"'oper_type' ORDER BY rowid")
                  .rows,
              Query(Work(), L"SELECT place_id, param_id, value FROM ParamsValue WHERE OperTypeID = 1 AND param_id <> "
                            L"'oper_type' ORDER BY rowid")
                  .rows);
    EXPECT_EQ(Single(Work(), L"SELECT value FROM ParamsValue WHERE OperTypeID = 3 AND param_id = 'oper_hint'"),
              L"O'Brien; DROP TABLE ParamsValue");
    ASSERT_TRUE(m_view.RefreshTree());
    EXPECT_EQ(TypeLabels(), (std::vector<std::wstring>{L"Приёмка (1)", L"Отгрузка (2)", L"Склад 'Север' (3)"}));
    EXPECT_EQ(m_project.CheckOperationTypeName(L"Склад 'Север'"), CConfigProject::NameTaken);

    // Only an operation type's own item can be copied.
    const size_t boxes = m_boxes.Boxes().size();
    // "Адрес" belongs to a type but is not the type's own item, and that is enough for a refusal.
    EXPECT_FALSE(m_view.CopyOperationType(Find(L"Адрес", Find(L"Приёмка (1)")), L"x", id));
    ASSERT_EQ(m_boxes.Boxes().size(), boxes + 1);
    EXPECT_EQ(m_boxes.Boxes().back().text, L"Выделите сначала тип операции!\nА затем нажмите кнопку копирования!");
    EXPECT_EQ(m_boxes.Boxes().back().caption, L"Внимание!");
}

// Answers No first and compares all rows, then answers Yes and follows the removal through the
// tables, the tree and the view's page records.
TEST_F(PageTreeTest, DeleteAsksThenRemovesTheTypeItsValuesAndItsBranch)
{
    AddType(L"Приёмка");
    AddType(L"Отгрузка");
    AddType(L"Возврат");
    ASSERT_TRUE(m_view.RefreshTree());
    const std::wstring before = testsupport::ProjectRows(Work());

    // The answer is queued before the call, because the question is asked and answered inside it.
    m_boxes.QueueAnswer(IDNO);
    EXPECT_FALSE(m_view.DeleteOperationType(Find(L"Отгрузка (2)")));
    EXPECT_EQ(m_boxes.Boxes().back().text, L"Вы действительно хотите удалить этот тип операции?");
    EXPECT_EQ(m_boxes.Boxes().back().flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(testsupport::ProjectRows(Work()), before);

    // Taken while the branch exists. After the delete the handle names no item, and it serves only
    // as a key for FindPage.
    const HTREEITEM page = Find(L"Адрес", Find(L"Отгрузка (2)"));
    m_boxes.QueueAnswer(IDYES);
    m_project.SetModified(false);
    ASSERT_TRUE(m_view.DeleteOperationType(Find(L"Отгрузка (2)")));
    EXPECT_TRUE(m_project.IsModified());
    EXPECT_EQ(Single(Work(), L"SELECT count(*) FROM ParamsValue WHERE OperTypeID = 2"), L"0");
    // The remaining types keep their positions 1 and 3; the gap is not closed.
    EXPECT_EQ(Query(Work(), L"SELECT n, OperType FROM SortOrderOperTypes ORDER BY n").rows,
              (Rows{{L"1", L"1"}, {L"3", L"3"}}));
    // Read without a RefreshTree in between: the delete itself takes the branch out of the
    // control.
    EXPECT_EQ(TypeLabels(), (std::vector<std::wstring>{L"Приёмка (1)", L"Возврат (3)"}));
    EXPECT_EQ(TreeView_GetSelection(m_tree), nullptr);
    EXPECT_EQ(m_view.FindPage(page), nullptr) << "the branch's records go with it";

    // The next type takes one more than the largest id and position.
    EXPECT_EQ(AddType(L"Перемещение"), L"4");
    EXPECT_EQ(Single(Work(), L"SELECT n FROM SortOrderOperTypes WHERE OperType = '4'"), L"4");

    // A page that is not a type's own item is refused without a question.
    const size_t boxes = m_boxes.Boxes().size();
    EXPECT_FALSE(m_view.DeleteOperationType(Find(L"Доступ")));
    // Exactly one new box, the refusal. No answer is queued for a question here.
    ASSERT_EQ(m_boxes.Boxes().size(), boxes + 1);
    EXPECT_EQ(m_boxes.Boxes().back().text,
              L"Выделите сначала тип операции!\nА затем нажмите кнопку с изображением минус для удаления!");
}

// A move exchanges the two position numbers and does not renumber the types, so the numbers 1, 5
// and 9 must survive all steps.
TEST_F(PageTreeTest, MovingSwapsPositionsWithTheNeighbourAndStopsAtTheEnds)
{
    AddType(L"A");
    AddType(L"B");
    AddType(L"C");
    Work().Exec(L"UPDATE SortOrderOperTypes SET n = 5 WHERE OperType = '2'");  // a gap stays a gap
    Work().Exec(L"UPDATE SortOrderOperTypes SET n = 9 WHERE OperType = '3'");

    // The steps build on each other. From A=1, B=5, C=9 the first move up gives A=1, C=5, B=9 and
    // the second C=1, A=5, B=9. The next two meet the ends and change nothing; the last gives A=1,
    // C=5, B=9.
    const struct {
        std::wstring label;
        bool up;
        bool moved;
        std::vector<std::wstring> order;
    } steps[] = {
        {L"C (3)", true, true, {L"A (1)", L"C (3)", L"B (2)"}},
        {L"C (3)", true, true, {L"C (3)", L"A (1)", L"B (2)"}},
        {L"C (3)", true, false, {L"C (3)", L"A (1)", L"B (2)"}},
        {L"B (2)", false, false, {L"C (3)", L"A (1)", L"B (2)"}},
        {L"C (3)", false, true, {L"A (1)", L"C (3)", L"B (2)"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label + (step.up ? L" up" : L" down"));
        ASSERT_TRUE(m_view.RefreshTree());
        // A marker, to show that a refused move leaves the caller's id untouched.
        std::wstring id = L"none";
        const HTREEITEM item = Find(step.label);
        EXPECT_EQ(step.up ? m_view.MoveOperationTypeUp(item, id)
                          : m_view.MoveOperationTypeDown(item, id),
                  step.moved);
        // Takes the id out of the label: in "C (3)" the character at index 3 is "3". This holds
        // only for names of one character and ids of one digit.
        EXPECT_EQ(id, step.moved ? step.label.substr(3, 1) : L"none");
        ASSERT_TRUE(m_view.RefreshTree());
        EXPECT_EQ(TypeLabels(), step.order);
    }
    EXPECT_EQ(Query(Work(), L"SELECT n FROM SortOrderOperTypes ORDER BY n").rows, (Rows{{L"1"}, {L"5"}, {L"9"}}));

    const size_t boxes = m_boxes.Boxes().size();
    std::wstring id;
    EXPECT_FALSE(m_view.MoveOperationTypeUp(Find(L"Экран"), id));
    ASSERT_EQ(m_boxes.Boxes().size(), boxes + 1);
    EXPECT_EQ(m_boxes.Boxes().back().text, L"Выделите сначала тип операции.\nДальше кнопками с изображением "
                                           L"треугольных стрелок можете изменять порядок операций!");
}

// The reset is limited both to the page and to the type: the same parameters are changed in both
// types, and only one page of type 2 is restored.
TEST_F(PageTreeTest, RestoreDefaultsResetsOnePageOfOneTypeOnly)
{
    AddType(L"Приёмка");
    AddType(L"Отгрузка");
    Work().Exec(L"UPDATE ParamsValue SET value = '5' WHERE param_id IN ('op_qty_max', 'op_qty_default')");
    Work().Exec(L"UPDATE ParamsValue SET value = 'x' WHERE param_id = 'oper_hint'");
    ASSERT_TRUE(m_view.RefreshTree());
    m_project.SetModified(false);

    // Of the rows set to 5, type 2 gets its defaults 1 and 9999 back, while type 1 keeps 5 in
    // both.
    ASSERT_TRUE(m_view.RestoreDefaults(Find(L"Ввод количества", Find(L"Отгрузка (2)"))));
    EXPECT_TRUE(m_project.IsModified());
    EXPECT_EQ(Query(Work(), L"SELECT OperTypeID, param_id, value FROM ParamsValue WHERE param_id IN "
                            L"('op_qty_max', 'op_qty_default') ORDER BY OperTypeID, param_id")
                  .rows,
              (Rows{{L"1", L"op_qty_default", L"5"},
                    {L"1", L"op_qty_max", L"5"},
                    {L"2", L"op_qty_default", L"1"},
                    {L"2", L"op_qty_max", L"9999"}}));

    // The type's own page holds its name: refused.
    EXPECT_FALSE(m_view.RestoreDefaults(Find(L"Отгрузка (2)")));
    EXPECT_EQ(m_boxes.Boxes().back().text, L"Для этой страницы нельзя загрузить дефолтные значения...");
    // The hint still holds x, so the refusal came before any value was reset.
    EXPECT_EQ(Single(Work(), L"SELECT value FROM ParamsValue WHERE OperTypeID = 2 AND param_id = 'oper_hint'"), L"x");
    // A page without parameters has nothing to reset; no page, nothing to do.
    EXPECT_TRUE(m_view.RestoreDefaults(Find(L"Запросы", Find(L"Отгрузка (2)"))));
    // No page gives false, unlike a page without parameters, which counts as done.
    EXPECT_FALSE(m_view.RestoreDefaults(nullptr));
}

}  // namespace
