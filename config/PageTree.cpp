// The project's pages as the template's node tables arrange them, and the parameters of
// one page: read for the configurator's tree and list, and stored from its editors.
#include "ConfigProject.h"

#include "NodeTablePath.h"
#include "ParamKind.h"
#include "TemplateCache.h"
#include "TemplateTables.h"
#include "sqlite/SQLiteFunctions.h"
#include "sqlite/SQLiteTransaction.h"

#include <vector>

using namespace SQLite3;
using namespace config;

// Reading also writes: parameters missing from the working copy are filled in on the way, hence
// the transaction. Unlike the editing commands, a database failure is not reported here but passed
// on to the caller.
void CConfigProject::ReadPageTree(const PageSink& sink)
{
    const bool wasModified = m_modified;
    try {
        CTemplateCacheScope cache(*this);
        CSQLiteTransaction transaction(m_work);
        CNodeTablePath path;
        ReadPages(sink, L"nodes_root", kGlobal, kGlobal, 0, path);
        transaction.Commit();
    } catch (const CSQLiteException&) {
        // The filled-in values are undone with the transaction, so the modified flag must go back
        // to its earlier state too.
        m_modified = wasModified;
        throw;
    }
}

// Walks depth first: a page reaches the sink before its children, which come one level deeper.
// When the sink returns false the page's subtree is skipped, and its missing parameters are then
// not filled either.
void CConfigProject::ReadPages(const PageSink& sink, const std::wstring& nodeTable, const std::wstring& operTypeName,
                               const std::wstring& operTypeId, int depth, CNodeTablePath& path)
{
    const CNodeTablePath::CStep step(path, nodeTable);
    const CSQLiteTable nodes = TemplateTable(nodeTable, kNodeColumns);
    for (const std::vector<std::wstring>& node : nodes.rows) {
        const std::wstring& children = node[kNodeChildren];
        const std::wstring& listTable = node[kNodeParameters];
        // This node is not shown itself but stands for all operation types. With types A and B it
        // yields two pages at the same depth, each followed by its own copy of the child pages,
        // read under that type's id.
        if (node[kNodeName] == kOperationNode) {
            // The list is read whole before the loop, which may add rows to the same table.
            // Because of the join, a type appears only when it has both a name and a place in the
            // display order.
            const CSQLiteTable types =
                QueryRows(m_work, L"SELECT pv.OperTypeID, pv.value FROM ParamsValue pv JOIN SortOrderOperTypes soo ON "
                                  L"pv.OperTypeID = soo.OperType WHERE pv.param_id = 'oper_type' ORDER BY soo.n ");
            for (const std::vector<std::wstring>& type : types.rows) {
                const PageNode page{nodeTable, node[kNodeDescription], listTable, type[1], type[0]};
                const bool taken = sink(type[1], page, depth);
                // Done whatever the sink answered; only the descent to the children depends on
                // that answer.
                FillMissingParams(listTable, type[0]);
                if (taken && !children.empty())
                    ReadPages(sink, children, type[1], type[0], depth + 1, path);
            }
            continue;
        }
        const PageNode page{nodeTable, node[kNodeDescription], listTable, operTypeName, operTypeId};
        const bool taken = sink(node[kNodeName], page, depth);
        FillMissingParams(listTable, operTypeId);
        if (taken && !children.empty())
            ReadPages(sink, children, operTypeName, operTypeId, depth + 1, path);
    }
}

// Each template row gives exactly one call of the sink, even without a value to show, so a
// position in the resulting list can serve as the row number for ReadParam and StoreParamValue. An
// absent value means either that none is stored or that the kind is not shown.
void CConfigProject::ReadParamList(const std::wstring& listTable, const std::wstring& operTypeId,
                                   const ParamSink& sink)
{
    const CSQLiteTable params =
        QueryRows(m_template, L"SELECT name, param_id, type, source_data FROM " + QuoteIdentifier(listTable));
    for (const std::vector<std::wstring>& param : params.rows) {
        std::wstring value;
        if (!GetParamValue(listTable, param[kRowParamId], operTypeId, value)) {
            sink(param[kRowName], std::nullopt);
            continue;
        }
        const ParamKind kind = KindOf(param[kRowType]);
        if (IsTextKind(kind))
            sink(param[kRowName], value);
        else if (kind == ParamKind::Combobox)
            sink(param[kRowName], LookUpChoiceName(param[kRowSource], value));
        else
            sink(param[kRowName], std::nullopt);
    }
}

bool CConfigProject::ReadParam(const std::wstring& listTable, int row, ParamRow& param)
{
    // The row counts from zero: row 2 skips two parameters and reads the third. A row past the end
    // returns false and leaves param untouched. The table name cannot be bound as a query
    // parameter, so it is quoted into the text.
    const CSQLiteTable params =
        QueryRows(m_template, L"SELECT name, param_id, type, source_data, param_help_text FROM " +
                                  QuoteIdentifier(listTable) + L" LIMIT 1 OFFSET " + std::to_wstring(row));
    if (params.rows.empty())
        return false;
    const std::vector<std::wstring>& found = params.rows[0];
    param = ParamRow{found[kRowName], found[kRowParamId], found[kRowType], found[kRowSource], found[kRowHelp]};
    return true;
}

// The name of the choice whose id is the stored value read as a number; empty when the
// choice table has no such id.
std::wstring CConfigProject::LookUpChoiceName(const std::wstring& choiceTable, const std::wstring& storedValue)
{
    return QueryValue(m_template, L"SELECT name FROM " + QuoteIdentifier(choiceTable) + L" WHERE id = ?1",
                      {std::to_wstring(TextToInt(storedValue))})
        .value_or(L"");
}

// Reports the selection as a position in the list, not as an id: with ids 5, 7, 9 and a stored 7
// it is 1. An id not found gives 0, the first choice, and of several equal ids the last one wins.
std::vector<std::wstring> CConfigProject::ReadChoices(const std::wstring& choiceTable,
                                                      const std::wstring& storedValue, int& selected)
{
    const CSQLiteTable choices = QueryRows(m_template, L"SELECT name, id FROM " + QuoteIdentifier(choiceTable));
    const int stored = TextToInt(storedValue);
    std::vector<std::wstring> names;
    selected = 0;
    for (size_t i = 0; i < choices.rows.size(); ++i) {
        names.push_back(choices.rows[i][0]);
        if (TextToInt(choices.rows[i][1]) == stored)
            selected = static_cast<int>(i);
    }
    return names;
}

// For a combobox the text is the position of the choice in the list that ReadChoices returned, for
// the text kinds it is the value itself. Use stored only when the outcome is Stored.
CConfigProject::StoreOutcome CConfigProject::StoreParamValue(const std::wstring& listTable,
                                                             const std::wstring& operTypeId, int row,
                                                             const std::wstring& text, StoredValue& stored)
{
    // The transaction returns a plain false both for a refused name and for a failure; this flag,
    // set from inside it, separates the two afterwards.
    bool nameTaken = false;
    stored = StoredValue();
    const bool done = EditInTransaction([&] {
        const CSQLiteTable params =
            QueryRows(m_template, L"SELECT name, param_id, type, source_data FROM " + QuoteIdentifier(listTable) +
                                      L" LIMIT 1 OFFSET " + std::to_wstring(row));
        if (params.rows.empty())
            return false;
        const std::vector<std::wstring>& param = params.rows[0];
        const ParamKind kind = KindOf(param[kRowType]);
        // Both conditions count: the same parameter id in another list is an ordinary value and
        // renames nothing.
        const bool renamesType = listTable == kOperationList && param[kRowParamId] == kOperationName;
        // Two types of one name could not be told apart where a type is chosen by name.
        if (renamesType && OtherTypeHasName(operTypeId, text)) {
            nameTaken = true;
            return false;
        }
        if (renamesType)
            SetOperationTypeName(operTypeId, text);
        std::wstring shown = text;
        if (IsTextKind(kind)) {
            SetParamValue(listTable, param[kRowParamId], operTypeId, text);
        } else if (kind == ParamKind::Combobox) {
            // Turns the position back into an id: with ids 5, 7, 9 the text "1" skips one row,
            // stores 7 and shows that row's name. A position past the end stores nothing and
            // fails.
            const CSQLiteTable choice =
                QueryRows(m_template, L"SELECT id, name FROM " + QuoteIdentifier(param[kRowSource]) +
                                          L" LIMIT 1 OFFSET " + std::to_wstring(TextToInt(text)));
            if (choice.rows.empty())
                return false;
            SetParamValue(listTable, param[kRowParamId], operTypeId, std::to_wstring(TextToInt(choice.rows[0][0])));
            shown = choice.rows[0][1];
        }
        stored.renamesType = renamesType;
        // A kind without an editor leaves the shown text unset, just as ReadParamList passes no
        // value for it.
        if (kind != ParamKind::Other)
            stored.shown = shown;
        return true;
    });
    if (nameTaken)
        return StoreOutcome::NameTaken;
    return done ? StoreOutcome::Stored : StoreOutcome::Failed;
}
