#pragma once
#include <cstddef>
#include <mutex>
#include <set>
#include <string>
#include <utility>

// The journal files that rows are writing: two terminals with one device id would write
// one file at the same time, so the first row to claim it keeps it and the others are
// refused. Paths are compared ignoring case.
class CJournalClaims {
public:
    // False, with the row that holds it, when another row has claimed the file.
    bool Claim(const std::wstring& path, size_t row, size_t& holder);
    void Release(size_t row);
    void Clear();

private:
    std::mutex m_lock;
    std::set<std::pair<std::wstring, size_t>> m_claims;  // path (upper case), row
};
