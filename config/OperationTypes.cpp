// The operation type commands of the configuration project. Each command is one
// transaction of the working copy, so that a failure half way leaves no half-added or
// half-deleted type.
#include "ConfigProject.h"

#include "NodeTablePath.h"
#include "TemplateCache.h"
#include "TemplateTables.h"
#include "sqlite/SQLiteFunctions.h"
#include "sqlite/SQLiteTransaction.h"

using namespace SQLite3;
using namespace config;

// The result keeps "could not check" apart from "free": a database error is reported here and
// returned as NameCheckFailed, so a caller must not go on as if the name were available.
int CConfigProject::CheckOperationTypeName(const std::wstring& name)
{
    // The tree walk in ReadPageTree uses kGlobal as the name and id of pages outside the operation
    // types, so a type may not carry it. This needs no query and is decided first.
    if (name == kGlobal)
        return NameReserved;
    try {
        const bool taken = QueryValue(m_work,
                                      L"SELECT 1 FROM ParamsValue WHERE place_id = 'listparams_operation' AND "
                                      L"param_id = 'oper_type' AND value = ?1 LIMIT 1",
                                      {name})
                               .has_value();
        return taken ? NameTaken : NameFree;
    } catch (const CSQLiteException& error) {
        error.Report(L"");
        return NameCheckFailed;
    }
}

// The type's own row is left out, so storing its present name again is no conflict. Database
// errors are not caught here; they pass to the caller, which in StoreParamValue is the enclosing
// transaction.
bool CConfigProject::OtherTypeHasName(const std::wstring& operTypeId, const std::wstring& name)
{
    return QueryValue(m_work,
                      L"SELECT 1 FROM ParamsValue WHERE place_id = 'listparams_operation' AND param_id = 'oper_type' "
                      L"AND value = ?1 AND OperTypeID <> ?2 LIMIT 1",
                      {name, operTypeId})
        .has_value();
}

// One more than the largest number in use, 1 for the first type.
std::wstring CConfigProject::NewOperationTypeId()
{
    // The cast makes the maximum numeric: ids 9 and 10 held as text would compare as text, give 9
    // and hand out 10 a second time. Only types in the display order count, so after deleting the
    // highest of 1, 2, 3 the next new type gets 3 again.
    return QueryValue(m_work, L"SELECT case when(max(OperType)) is null then 1 else max(cast(OperType as INTEGER))+1 "
                              L"end FROM SortOrderOperTypes")
        .value_or(L"1");
}

void CConfigProject::AppendToDisplayOrder(const std::wstring& operTypeId)
{
    // The new position follows the largest one and gaps left by deleted types are not filled:
    // positions 1, 2, 4 give 5, and an empty table gives 1.
    const int last = TextToInt(
        QueryValue(m_work, L"SELECT case when(max(n)) is null then 0 else max(n) end FROM SortOrderOperTypes")
            .value_or(L"0"));
    Execute(m_work, L"INSERT INTO SortOrderOperTypes(n, OperType) VALUES(?1, ?2)",
            {std::to_wstring(last + 1), operTypeId});
}

// One editing command: its statements in one transaction of the working copy, committed
// when they report success, which sets the modified flag. A database failure is reported
// (empty context) and takes them all back.
bool CConfigProject::EditInTransaction(const std::function<bool()>& statements)
{
    try {
        CTemplateCacheScope cache(*this);
        CSQLiteTransaction transaction(m_work);
        // Leaving before Commit undoes whatever the statements wrote. No message is shown for
        // this, so a command that refuses must tell its caller why by other means, as
        // MoveOperationType does with atEnd.
        if (!statements())
            return false;
        transaction.Commit();
        // Set only after the commit has succeeded, so a commit that throws leaves the flag as it
        // was.
        m_modified = true;
        return true;
    } catch (const CSQLiteException& error) {
        error.Report(L"");
        return false;
    }
}

bool CConfigProject::AddOperationType(const std::wstring& name, std::wstring& newId)
{
    return EditInTransaction([&] {
        // The id must be taken before AppendToDisplayOrder, because that call adds the row from
        // which the next id is worked out.
        const std::wstring id = NewOperationTypeId();
        AppendToDisplayOrder(id);
        const CSQLiteTable operation =
            QueryRows(m_template, L"SELECT table_nodes, table_listparams FROM nodes_root WHERE name = '__OPERATION'");
        if (!operation.rows.empty()) {
            const std::wstring& children = operation.rows[0][0];
            const std::wstring& listTable = operation.rows[0][1];
            InsertDefaultParams(listTable, id);
            // The name goes in after the defaults, so that the chosen name is the one that
            // remains.
            SetParamValue(listTable, kOperationName, id, name);
            CNodeTablePath path;
            if (!children.empty())
                InsertPageDefaults(children, id, path);
        }
        // Set before the commit, so the caller may use it only when the command returns true.
        newId = id;
        return true;
    });
}

bool CConfigProject::CopyOperationType(const std::wstring& sourceId, const std::wstring& newName,
                                       std::wstring& newId)
{
    return EditInTransaction([&] {
        const std::wstring id = NewOperationTypeId();
        // Copies each stored value of the source under the new id, in the order in which the rows
        // were first stored. The source's name is among them, so for a moment both types share it.
        Execute(m_work,
                L"INSERT INTO ParamsValue SELECT ?1, pv.place_id, pv.param_id, pv.value FROM ParamsValue pv WHERE "
                L"pv.OperTypeID = ?2 ORDER BY pv.rowid",
                {id, sourceId});
        // Must follow the copy, since it replaces the name that came with the source's values.
        SetOperationTypeName(id, newName);
        AppendToDisplayOrder(id);
        newId = id;
        return true;
    });
}

bool CConfigProject::DeleteOperationType(const std::wstring& operTypeId)
{
    // A type lives in two tables, its values and its place in the display order, and both go
    // together. An id that matches no rows still counts as success and sets the modified flag.
    return EditInTransaction([&] {
        Execute(m_work, L"DELETE FROM ParamsValue WHERE OperTypeID = ?1", {operTypeId});
        Execute(m_work, L"DELETE FROM SortOrderOperTypes WHERE OperType = ?1", {operTypeId});
        return true;
    });
}

// Positions keep their numbers: the two types trade them.
bool CConfigProject::MoveOperationType(const std::wstring& operTypeId, bool up, bool& atEnd)
{
    // Tells the two kinds of false apart: with atEnd set the type is already first or last,
    // otherwise it has no position or the command failed.
    atEnd = false;
    return EditInTransaction([&] {
        const std::wstring edge =
            QueryValue(m_work, up ? L"SELECT min(n) FROM SortOrderOperTypes" : L"SELECT max(n) FROM SortOrderOperTypes")
                .value_or(L"");
        const std::wstring current =
            QueryValue(m_work, L"SELECT n FROM SortOrderOperTypes WHERE OperType = ?1", {operTypeId}).value_or(L"");
        if (edge.empty() || current.empty())
            return false;
        if (current == edge) {
            atEnd = true;
            return false;
        }
        // Takes the nearest used position, not the number plus or minus one, because deletions
        // leave gaps: with positions 1, 2, 5 the type at 5 moves up to 2.
        const std::wstring neighbour =
            QueryValue(m_work,
                       up ? L"SELECT max(n) FROM SortOrderOperTypes WHERE n < ?1"
                          : L"SELECT min(n) FROM SortOrderOperTypes WHERE n > ?1",
                       {current})
                .value_or(L"");
        const std::optional<std::wstring> other =
            QueryValue(m_work, L"SELECT OperType FROM SortOrderOperTypes WHERE n = ?1", {neighbour});
        if (neighbour.empty() || !other)
            return false;
        const std::wstring swap = L"UPDATE SortOrderOperTypes SET OperType = ?1 WHERE n = ?2";
        // With type 7 at position 5 and type 3 at position 2, moving 7 up writes 7 to position 2
        // and then 3 to position 5. The other type's id was read beforehand, because the first
        // update overwrites it.
        Execute(m_work, swap, {operTypeId, neighbour});
        Execute(m_work, swap, {*other, current});
        return true;
    });
}

bool CConfigProject::RestoreDefaults(const std::wstring& listTable, const std::wstring& operTypeId)
{
    return EditInTransaction([&] {
        // Covers the parameters of this one list only; pages below it keep their values. In the
        // rows read here column 0 is the default and column 1 the parameter id.
        const CSQLiteTable defaults =
            QueryRows(m_template, L"SELECT default_value, param_id FROM " + QuoteIdentifier(listTable));
        for (const std::vector<std::wstring>& param : defaults.rows)
            SetParamValue(listTable, param[1], operTypeId, param[0]);
        return true;
    });
}

void CConfigProject::SetOperationTypeName(const std::wstring& operTypeId, const std::wstring& name)
{
    // The name is stored like any other parameter and is not tested for duplicates here;
    // StoreParamValue makes that test before it calls.
    SetParamValue(kOperationList, kOperationName, operTypeId, name);
}
