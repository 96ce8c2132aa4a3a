#include "TerminalDatabase.h"

#include "catalog/DirectoryLineReader.h"
#include "catalog/ProjectFiles.h"
#include "framework/MessageBox.h"
#include "sqlite/SQLiteFunctions.h"
#include "sqlite/SQLiteStatement.h"
#include "sqlite/SQLiteTransaction.h"
#include "util/AtomicFile.h"


using namespace SQLite3;

namespace {

constexpr size_t kRequiredFields = 5;
constexpr size_t kAdvancedInfoField = 5;

void AddProjectInfo(CSQLiteConnection& device, const std::wstring& projectPath)
{
    device.Exec(L"CREATE TABLE IF NOT EXISTS ps_korvanet_info( id INTEGER PRIMARY KEY,keyinfo VARCHAR(40),"
                L"value VARCHAR(100))");
    CSQLiteStatement insert(device, L"INSERT INTO ps_korvanet_info(keyinfo, value) VALUES('project_name', ?1)");
    insert.BindText(1, SplitPath(projectPath).name);
    insert.StepAll();
}

void AddEngineVars(CSQLiteConnection& device, int startOperationId)
{
    device.Exec(L"CREATE TABLE IF NOT EXISTS ps_engine_vars(id INTEGER PRIMARY KEY,cur_oper_id INTEGER,"
                L"cur_author_id INTEGER,cur_adr_id INTEGER,cur_doc_id INTEGER,cur_ware_code VARCHAR(40))");
    device.Exec(L"INSERT INTO ps_engine_vars(id, cur_oper_id, cur_author_id, cur_adr_id, cur_doc_id, "
                L"cur_ware_code) VALUES(1, " + std::to_wstring(startOperationId) + L", -1, -1, -1, '')");
}

// One row per record of the operations file; a record with fewer than five fields is skipped
// (the load dialog has warned of it when it opened).
// A file that cannot be opened leaves the table empty; one that fails while it is read
// fails the build.
void AddOperations(CSQLiteConnection& device, const std::wstring& operationsPath)
{
    device.Exec(L"CREATE TABLE IF NOT EXISTS operations(oper_id INTEGER PRIMARY KEY,opertype_id VARCHAR,"
                L"oper_name VARCHAR(40),multiplier INTEGER,oper_barcode VARCHAR(40),"
                L"popup_advinfo_mode TEXT DEFAULT \"\")");
    device.Exec(L"DELETE FROM operations");
    CSQLiteStatement insert(device, L"INSERT INTO operations(oper_id, opertype_id, oper_name, multiplier, "
                                    L"oper_barcode, popup_advinfo_mode) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");

    CDirectoryLineReader reader;
    if (!reader.Open(operationsPath))
        return;
    std::wstring line;
    while (reader.ReadRecordText(line)) {
        const std::vector<std::wstring> fields = SplitFields(line, L';');
        if (fields.size() < kRequiredFields)
            continue;
        insert.BindInt(1, RecordId(fields[0]));
        insert.BindText(2, fields[1]);
        insert.BindText(3, fields[2]);
        insert.BindInt(4, RecordId(fields[3]));
        insert.BindText(5, fields[4]);
        if (fields.size() > kAdvancedInfoField)
            insert.BindText(6, fields[kAdvancedInfoField]);
        else
            insert.BindNull(6);
        insert.StepAll();
    }
    // A read error is not the end of the file: the terminal would get part of its operations.
    if (reader.Failed())
        throw CSQLiteException(-1, L"Ошибка чтения файла операций " + operationsPath, L"AddOperations");
}

// Builds the database into a file that holds nothing yet. Failures are shown.
bool BuildInto(CConfigProject& project, const std::wstring& operationsPath, const std::wstring& path,
               int startOperationId)
{
    try {
        CSQLiteConnection device(L"sqlite_dll.dll");
        device.OpenConnection(path);
        device.SetSynchronous(0);
        if (!CopyDatabase(project.WorkConnection(), device))
            return false;

        // Everything after the copy goes in as one transaction: 10,000 operations would
        // otherwise commit (and rewrite the journal) 10,000 times.
        CSQLiteTransaction transaction(device);
        AddProjectInfo(device, project.ProjectPath());
        AddEngineVars(device, startOperationId);
        AddOperations(device, operationsPath);
        transaction.Commit();
        return true;
    } catch (const CSQLiteException& error) {
        error.Report(L"");
        return false;
    }
}

// A file beside the target, so that the finished database can take the target's place.
std::wstring FileBeside(const std::wstring& target)
{
    const std::size_t slash = target.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"." : target.substr(0, slash + 1);
    wchar_t name[MAX_PATH];
    return ::GetTempFileNameW(folder.c_str(), L"kv_", 0, name) ? name : std::wstring();
}

}  // namespace

bool BuildTerminalDatabase(CConfigProject& project, const std::wstring& operationsPath, std::wstring& path,
                           int startOperationId)
{
    if (path.empty()) {
        try {
            path = MakeTempFileName();
        } catch (const CSQLiteException& error) {
            error.Report(L"");
            return false;
        }
        return BuildInto(project, operationsPath, path, startOperationId);
    }
    // A build that fails must not cost the database already there (an earlier export).
    const std::wstring building = FileBeside(path);
    const bool built = !building.empty() && BuildInto(project, operationsPath, building, startOperationId);
    if (built && ReplaceFileDurably(building, path))
        return true;
    if (!building.empty())
        ::DeleteFileW(building.c_str());
    // A failed build has shown its own message.
    if (building.empty() || built)
        framework::ShowMessageBox(nullptr, L"Ошибка перезаписи файла " + path, L"Dravlink", MB_OK);
    return false;
}
