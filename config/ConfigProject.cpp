#include "ConfigProject.h"

#include "MenuPoints.h"
#include "NodeTablePath.h"
#include "TemplateTables.h"
#include "sqlite/SQLiteFunctions.h"
#include "sqlite/SQLiteStatement.h"
#include "util/Files.h"

#include <set>

using namespace SQLite3;
using namespace config;

namespace {

// The menu of a new project.
const int kDefaultMenu[] = {1, 2, 3, 4, 5, 6, 7, 8, 10};

// Copies the first answer into value; false when there is none.
bool AssignFirst(const std::optional<std::wstring>& answer, std::wstring& value)
{
    // Without an answer the caller's string keeps its old content, unlike in GetParamValue, which
    // empties it first.
    if (!answer)
        return false;
    value = *answer;
    return true;
}

}  // namespace

bool PageNode::IsOperationType() const
{
    // Both tests are needed: the pages below an operation type carry its id too, and only the list
    // table tells the type's own page from them.
    return operTypeId != kGlobal && listTable == kOperationList;
}

CConfigProject::CConfigProject(const std::wstring& libraryName)
    : m_template(libraryName), m_project(libraryName), m_work(libraryName)
{
}

CConfigProject::~CConfigProject()
{
    // An exception leaving a destructor would end the process, so a database failure while closing
    // stops here.
    try {
        Close();
    } catch (const CSQLiteException&) {
        // The connections release their files with the process.
    }
}

bool CConfigProject::IsLibraryLoaded() const
{
    return m_template.IsLoaded() && m_work.IsLoaded();
}

bool CConfigProject::OpenTemplate(const std::wstring& path)
{
    // Checked first because SQLite by default creates a missing database on opening, and an empty
    // template would then pass for a real one. The template opened earlier stays in use.
    if (!util::PathExists(path))
        return false;
    if (m_template.IsOpen())
        m_template.CloseConnection();
    m_templatePath = path;
    // Cached tables belong to the template opened before and must not answer for the new one.
    m_templateCache.clear();
    m_template.OpenConnection(path);
    m_template.SetSynchronous(0);
    return true;
}

bool CConfigProject::OpenProject(const std::wstring& path)
{
    // This comes before Close, so a missing file leaves the currently open project untouched.
    if (!util::PathExists(path))
        return false;
    // Close empties m_projectPath, so path has to be a string of its own and not the reference
    // that ProjectPath returns.
    Close();
    try {
        m_projectPath = path;
        // The name is stored before anything is opened, so that Close can delete the file
        // whichever later step fails.
        m_workingCopyPath = MakeTempFileName();
        OpenProjectFile(path);
        m_work.OpenConnection(m_workingCopyPath);
        m_work.SetSynchronous(0);
        if (CopyDatabase(m_project, m_work)) {
            // Has to follow the copy: before it the working copy has no ParamsValue table to
            // index.
            CreateWorkIndexes();
            RememberProjectVersion();
            m_modified = false;
            return true;
        }
    } catch (const CSQLiteException&) {
        Close();
        throw;
    }
    Close();
    return false;
}

bool CConfigProject::CreateProject(const std::wstring& path)
{
    // Releases the current project first, so that a new project can replace the very file that is
    // open now.
    Close();
    m_projectPath = path;
    // The second PathExists catches a file that is still there although its deletion reported
    // success, as Windows allows while another program holds it open.
    if (util::PathExists(path) && (!util::DeleteFileAt(path) || util::PathExists(path))) {
        m_projectPath.clear();
        return false;
    }
    try {
        m_workingCopyPath = MakeTempFileName();
        m_work.OpenConnection(m_workingCopyPath);
        m_work.SetSynchronous(0);
        CreateProjectTables();
        CreateWorkIndexes();
        OpenProjectFile(path);
        if (CopyDatabase(m_work, m_project)) {
            RememberProjectVersion();
            m_modified = false;
            return true;
        }
    } catch (const CSQLiteException&) {
        Close();
        throw;
    }
    Close();
    return false;
}

// The order of steps matters: InsertPageDefaults writes into ParamsValue, and the menu takes its
// names from ChoiceNames, so both must exist before they are used.
void CConfigProject::CreateProjectTables()
{
    m_work.Exec(L"CREATE TABLE ParamsValue(OperTypeID INTEGER, place_id VARCHAR, param_id VARCHAR, value VARCHAR)");
    m_work.Exec(L"CREATE TABLE SortOrderOperTypes(n INTEGER, OperType VARCHAR)");
    CNodeTablePath path;
    InsertPageDefaults(L"nodes_root", kGlobal, path);

    m_work.Exec(L"CREATE TABLE ChoiceNames(point_id VARCHAR, point_name VARCHAR)");
    {
        CSQLiteStatement insert(m_work, L"INSERT INTO ChoiceNames(point_id, point_name) VALUES(?1, ?2)");
        for (const config::MenuPoint& point : config::kMenuPoints) {
            insert.BindText(1, std::to_wstring(point.pointId));
            insert.BindText(2, point.defaultName);
            insert.StepAll();
        }
    }

    m_work.Exec(L"CREATE TABLE IF NOT EXISTS m_mainmenu(id INTEGER,name VARCHAR(50),target VARCHAR(20))");
    CSQLiteStatement insert(m_work, L"INSERT INTO m_mainmenu(id, name, target) VALUES(?1, ?2, ?3)");
    for (int pointId : kDefaultMenu) {
        CSQLiteTable name;
        // point_id is a VARCHAR column, so SQLite turns the bare number into text for the
        // comparison: 10 finds the stored '10'.
        CSQLiteStatement(m_work, L"SELECT point_name FROM ChoiceNames WHERE point_id = " + std::to_wstring(pointId))
            .StepAll(name);
        // id holds the point and not its place in the menu: the ninth row gets 10. The order of
        // kDefaultMenu is kept only as the order of insertion.
        insert.BindInt(1, pointId);
        insert.BindText(2, name.rows.empty() ? std::wstring() : name.rows[0][0]);
        insert.BindText(3, pointId == config::kSettingsPoint ? config::kSettingsTarget : L"");
        insert.StepAll();
    }
}

// The defaults of one node table and of every node table below it, for an operation
// type or (kGlobal) for the project. The project's walk leaves out the operation types'
// node: each type gets those pages when it is created.
void CConfigProject::InsertPageDefaults(const std::wstring& nodeTable, const std::wstring& operTypeId,
                                        CNodeTablePath& path)
{
    const CNodeTablePath::CStep step(path, nodeTable);
    const bool global = operTypeId == kGlobal;
    const CSQLiteTable nodes = TemplateTable(nodeTable, kNodeColumns);
    for (const std::vector<std::wstring>& node : nodes.rows) {
        if (!node[kNodeParameters].empty() && !(global && node[kNodeName] == kOperationNode))
            InsertDefaultParams(node[kNodeParameters], operTypeId);
    }
    // A second pass, so that the parameters of this table's pages get their rows before those of
    // the pages below them.
    for (const std::vector<std::wstring>& node : nodes.rows) {
        if (!node[kNodeChildren].empty() && !(global && node[kNodeName] == kOperationNode))
            InsertPageDefaults(node[kNodeChildren], operTypeId, path);
    }
}

bool CConfigProject::Save()
{
    // A failed copy, whether it returns false or throws, leaves the modified flag and the
    // remembered version as they were.
    if (!CopyDatabase(m_work, m_project))
        return false;
    // The version can have moved through another program's write, which this save has just
    // replaced, and after SaveAs it comes from a new connection, whose values do not compare with
    // the old one's.
    RememberProjectVersion();
    m_modified = false;
    return true;
}

bool CConfigProject::ProjectChangedOnDisk()
{
    return m_project.IsOpen() && ProjectVersion() != m_projectVersion;
}

// SQLite's data_version of the project connection changes with every commit of another
// connection, whichever program made it, and never with this connection's own.
std::wstring CConfigProject::ProjectVersion()
{
    return QueryValue(m_project, L"PRAGMA data_version").value_or(L"");
}

void CConfigProject::RememberProjectVersion()
{
    m_projectVersion = ProjectVersion();
}

bool CConfigProject::SaveAs(const std::wstring& path)
{
    // A copy, because OpenProjectFile overwrites m_projectPath.
    const std::wstring previous = m_projectPath;
    try {
        // Save writes to whatever file m_project has open, so the switch to the new file must come
        // first.
        OpenProjectFile(path);
        if (Save())
            return true;
    } catch (const CSQLiteException&) {
        ReturnToProjectFile(previous);
        throw;
    }
    ReturnToProjectFile(previous);
    return false;
}

void CConfigProject::OpenProjectFile(const std::wstring& path)
{
    if (m_project.IsOpen())
        m_project.CloseConnection();
    // Set before opening, so that the path names the requested file even when opening it throws.
    m_projectPath = path;
    m_project.OpenConnection(path);
    // Another program saving the same project holds its lock for the length of one copy;
    // set first, as even the next pragma reads the schema.
    m_project.Exec(L"PRAGMA busy_timeout = 2000");
    // The project is the operator's work: a power cut after "Сохранить" must not cost it.
    m_project.SetSynchronous(2);
}

void CConfigProject::ReturnToProjectFile(const std::wstring& path)
{
    try {
        OpenProjectFile(path);
    } catch (const CSQLiteException&) {
        // The failure that brought us here is the one reported.
    }
}

void CConfigProject::Close()
{
    // Each step checks its own state, so Close may be called at any stage of a half-done open and
    // more than once. Connections go first because Windows normally refuses to delete a file that
    // is open. The template stays open for the next project.
    if (m_project.IsOpen())
        m_project.CloseConnection();
    if (m_work.IsOpen())
        m_work.CloseConnection();
    if (!m_workingCopyPath.empty()) {
        util::DeleteFileAt(m_workingCopyPath);
        m_workingCopyPath.clear();
    }
    m_projectPath.clear();
}

bool CConfigProject::IsJournalUploadIdEnabled()
{
    CSQLiteTable table;
    CSQLiteStatement(m_work, L"SELECT value FROM ParamsValue WHERE place_id = 'listparams_options' AND "
                             L"param_id = 'p_upload_journal_id'")
        .StepAll(table);
    // A missing row, an empty value and text without a leading number all count as off; "1" counts
    // as on.
    return !table.rows.empty() && std::wcstol(table.rows[0][0].c_str(), nullptr, 10) != 0;
}

bool CConfigProject::JournalCarriesIds(bool quiet)
{
    try {
        return IsJournalUploadIdEnabled();
    } catch (const SQLite3::CSQLiteException& error) {
        if (!quiet)
            error.Report(L"IsJournalUploadIdEnabled");
        return false;
    }
}

std::vector<std::wstring> CConfigProject::OperationTypeNames()
{
    std::vector<std::wstring> names;
    for (const std::vector<std::wstring>& row :
         QueryRows(m_work, L"SELECT value FROM ParamsValue WHERE place_id = 'listparams_operation' AND "
                           L"param_id = 'oper_type'")
             .rows)
        names.push_back(row[0]);
    return names;
}

bool CConfigProject::GetOperationTypeName(const std::wstring& operTypeId, std::wstring& name)
{
    return AssignFirst(QueryValue(m_work, L"SELECT value FROM ParamsValue WHERE OperTypeID = ?1 AND "
                                          L"place_id = 'listparams_operation' AND param_id = 'oper_type'",
                                  {operTypeId}),
                       name);
}

bool CConfigProject::GetOperationTypeId(const std::wstring& name, std::wstring& operTypeId)
{
    return AssignFirst(QueryValue(m_work, L"SELECT OperTypeID FROM ParamsValue WHERE place_id = 'listparams_operation' "
                                          L"AND param_id = 'oper_type' AND value = ?1",
                                  {name}),
                       operTypeId);
}

CSQLiteTable CConfigProject::TemplateTable(const std::wstring& table, size_t columns)
{
    // Outside a tree build the table is read afresh on each call, so changes to the template show
    // at once.
    if (m_templateCacheUsers == 0)
        return ReadTemplateTable(m_template, table, columns);
    const auto cached = m_templateCache.find(table);
    // A cached table serves requests for as many columns as it has or fewer: one cached with 3
    // answers a request for 2, but a request for 5 reads it again and replaces the entry.
    if (cached != m_templateCache.end() && cached->second.columnCount >= static_cast<int>(columns))
        return cached->second;
    return m_templateCache[table] = ReadTemplateTable(m_template, table, columns);
}

// Lookups of one value and of one page's values stay fast with hundreds of operation
// types. Indexes live in the working copy only: saving copies tables, not indexes.
void CConfigProject::CreateWorkIndexes()
{
    // An opened project file may lack the table, and creating an index on it would then raise an
    // exception.
    if (!QueryValue(m_work, L"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'ParamsValue'"))
        return;
    // The first index serves queries that know the operation type, such as the one in
    // FillMissingParams. The second serves those that know only page and parameter, such as the
    // first query of GetParamValue.
    m_work.Exec(L"CREATE INDEX IF NOT EXISTS kv_params_by_type ON ParamsValue(OperTypeID, place_id, param_id)");
    m_work.Exec(L"CREATE INDEX IF NOT EXISTS kv_params_by_place ON ParamsValue(place_id, param_id)");
}

// Does not look for existing rows, so calling it for a page that already has values would
// duplicate them; FillMissingParams is the one to complete a page.
void CConfigProject::InsertDefaultParams(const std::wstring& listTable, const std::wstring& operTypeId)
{
    const CSQLiteTable params = TemplateTable(listTable, kParamColumns);
    CSQLiteStatement insert(m_work,
                            L"INSERT INTO ParamsValue(OperTypeID, place_id, param_id, value) VALUES(?1, ?2, ?3, ?4)");
    for (const std::vector<std::wstring>& param : params.rows) {
        // The id is bound as text into an INTEGER column: SQLite stores "12" as the number 12,
        // while kGlobal is no number and stays text. It is not an SQL NULL, so comparisons with =
        // find it.
        insert.BindText(1, operTypeId);
        insert.BindText(2, listTable);
        insert.BindText(3, param[kParamId]);
        insert.BindText(4, param[kParamDefault]);
        insert.StepAll();
    }
}

bool CConfigProject::FillMissingParams(const std::wstring& listTable, const std::wstring& operTypeId)
{
    // The operation types' own list gets no global rows, since GetParamValue could take such a row
    // as the answer for each type.
    if (listTable.empty() || (listTable == kOperationList && operTypeId == kGlobal))
        return false;
    const CSQLiteTable params = TemplateTable(listTable, kParamColumns);
    // One query for the page's stored parameters instead of one per parameter.
    std::set<std::wstring> stored;
    for (const std::vector<std::wstring>& row :
         QueryRows(m_work, L"SELECT param_id FROM ParamsValue WHERE OperTypeID = ?1 AND place_id = ?2",
                   {operTypeId, listTable})
             .rows)
        stored.insert(row[0]);

    bool added = false;
    for (const std::vector<std::wstring>& param : params.rows) {
        if (stored.count(param[kParamId]))
            continue;
        Execute(m_work, L"INSERT INTO ParamsValue(OperTypeID, place_id, param_id, value) VALUES(?1, ?2, ?3, ?4)",
                {operTypeId, listTable, param[kParamId], param[kParamDefault]});
        // Also covers a template that lists the same param_id twice: the second one is skipped.
        // With A stored and A, B, B in the template, one row is added.
        stored.insert(param[kParamId]);
        added = true;
    }
    if (added)
        m_modified = true;
    return added;
}

// The first stored row of the parameter answers for a global page; an operation type's
// page needs the row of its own type.
bool CConfigProject::GetParamValue(const std::wstring& listTable, const std::wstring& paramId,
                                   const std::wstring& operTypeId, std::wstring& value)
{
    value.clear();
    const CSQLiteTable first = QueryRows(
        m_work, L"SELECT OperTypeID, value FROM ParamsValue WHERE param_id = ?1 AND place_id = ?2 ORDER BY rowid LIMIT 1",
        {paramId, listTable});
    if (first.rows.empty())
        return false;
    if (first.rows[0][0] == kGlobal) {
        value = first.rows[0][1];
        return true;
    }
    // Reached when the first row belongs to some operation type. If that is type 3 and type 7 is
    // asked for, only a row of type 7 answers; the value of type 3 never stands in for it.
    const std::optional<std::wstring> own =
        QueryValue(m_work,
                   L"SELECT value FROM ParamsValue WHERE param_id = ?1 AND place_id = ?2 AND OperTypeID = ?3 "
                   L"ORDER BY rowid LIMIT 1",
                   {paramId, listTable, operTypeId});
    if (!own)
        return false;
    value = *own;
    return true;
}

// Only updates: without a row for the parameter nothing is stored, so the defaults must have been
// inserted before. The modified flag is left to the caller.
void CConfigProject::SetParamValue(const std::wstring& listTable, const std::wstring& paramId,
                                   const std::wstring& operTypeId, const std::wstring& value)
{
    Execute(m_work, L"UPDATE ParamsValue SET value = ?1 WHERE param_id = ?2 AND place_id = ?3 AND OperTypeID = ?4",
            {value, paramId, listTable, operTypeId});
}
