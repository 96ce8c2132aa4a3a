// The choice list of the operations of the current project, "combosource_operations" in
// the template, rebuilt from the operations directory file each time the configurator opens.
#include "ConfigProject.h"

#include "TemplateTables.h"
#include "catalog/DirectoryLineReader.h"
#include "sqlite/SQLiteStatement.h"
#include "sqlite/SQLiteTransaction.h"

using namespace SQLite3;

namespace {

// Lines of at most 1023 characters; a longer one arrives in pieces.
constexpr size_t kLineBuffer = 1024;
// id;<ignored>;name;<rest>
constexpr size_t kIdField = 0;
constexpr size_t kNameField = 2;
constexpr size_t kLeastFields = 4;

}  // namespace

bool CConfigProject::MakeTableComboSourceOperations(const std::wstring& operationsPath, bool& damaged)
{
    damaged = false;
    try {
        // Rows read before a damaged line stay, as do the table and its empty choice.
        CSQLiteTransaction transaction(m_template);
        m_template.Exec(L"DROP TABLE IF EXISTS combosource_operations");
        m_template.Exec(L"CREATE TABLE IF NOT EXISTS combosource_operations(id INTEGER, name VARCHAR(100))");
        m_template.Exec(L"INSERT INTO combosource_operations(id, name) VALUES('0', '')");

        CDirectoryLineReader reader(kLineBuffer);
        bool complete = reader.Open(operationsPath);
        if (complete) {
            CSQLiteStatement insert(m_template, L"INSERT INTO combosource_operations(id, name) VALUES(?1, ?2)");
            std::wstring line;
            while (reader.ReadRecordText(line)) {
                const std::vector<std::wstring> fields = SplitFields(line, L';');
                if (fields.size() < kLeastFields) {
                    damaged = true;
                    complete = false;
                    break;
                }
                // The identifier the terminal's database gets for this operation.
                insert.BindInt(1, RecordId(fields[kIdField]));
                insert.BindText(2, fields[kNameField]);
                insert.StepAll();
            }
            if (complete)
                complete = !reader.Failed();
        }
        transaction.Commit();
        return complete;
    } catch (const CSQLiteException& error) {
        error.Report(L"MakeTableComboSourceOperations");
        return false;
    }
}
