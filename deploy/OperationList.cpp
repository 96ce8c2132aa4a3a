/*
 * Parses the operations file into identifiers and names, dropping everything read so far at the
 * first malformed line.
 */
#include "OperationList.h"

#include "catalog/DirectoryLineReader.h"
#include "util/CodePage.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Four separators make five fields, so indexes 0 and 2 below exist.
constexpr std::ptrdiff_t kRequiredSeparators = 4;

}  // namespace

OperationList ReadOperationList(const std::wstring& path)
{
    OperationList list;
    CDirectoryLineReader reader;
    if (!reader.Open(path))
        return list;

    std::string piece;
    while (reader.ReadPiece(piece)) {
        // An empty line has no separators and therefore counts as malformed.
        if (std::count(piece.begin(), piece.end(), ';') < kRequiredSeparators) {
            list.outcome = OperationList::Outcome::Malformed;
            list.operations.clear();
            list.startPosition = 0;
            return list;
        }
        const std::vector<std::string> fields = SplitFields(piece, ';');
        const int id = std::atoi(fields[0].c_str());
        // Taken before the push, so it is the new entry's index: identifiers 5, 0, 7, 0 give 3.
        // Text without leading digits also yields 0.
        if (id == 0)
            list.startPosition = list.operations.size();
        list.operations.push_back({id, util::FromCodePage(fields[2], CP_THREAD_ACP)});
    }
    list.outcome = OperationList::Outcome::Read;
    return list;
}
