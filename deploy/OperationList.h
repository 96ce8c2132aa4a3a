#pragma once
#include <string>
#include <vector>

// The operations of the operations directory file as the load dialog lists them.
struct OperationEntry {
    int id;
    std::wstring name;
};

struct OperationList {
    enum class Outcome { Read, NoFile, Malformed };

    Outcome outcome = Outcome::NoFile;
    // Complete only when read; empty otherwise.
    std::vector<OperationEntry> operations;
    // Position of the last operation with identifier 0; the first by default.
    size_t startPosition = 0;
};

// Every record needs at least four ";" separators; field 1 gives the identifier (RecordId),
// field 3 the name. A record without them stops the reading as malformed; empty lines are
// no records.
OperationList ReadOperationList(const std::wstring& path);
