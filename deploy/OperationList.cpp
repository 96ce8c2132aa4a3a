#include "OperationList.h"

#include "catalog/DirectoryLineReader.h"

namespace {

constexpr size_t kRequiredFields = 5;

}  // namespace

OperationList ReadOperationList(const std::wstring& path)
{
    OperationList list;
    CDirectoryLineReader reader;
    if (!reader.Open(path))
        return list;

    std::wstring record;
    while (reader.ReadRecordText(record)) {
        const std::vector<std::wstring> fields = SplitFields(record, L';');
        if (fields.size() < kRequiredFields) {
            list.outcome = OperationList::Outcome::Malformed;
            list.operations.clear();
            list.startPosition = 0;
            return list;
        }
        const int id = RecordId(fields[0]);
        if (id == 0)
            list.startPosition = list.operations.size();
        list.operations.push_back({id, fields[2]});
    }
    list.outcome = OperationList::Outcome::Read;
    return list;
}
