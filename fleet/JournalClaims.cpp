/*
 * Keeps path and row pairs in one set behind a mutex, so worker threads can claim files at the
 * same time. A claim lasts until its row is released or the set is cleared.
 */
#include "JournalClaims.h"

#include <windows.h>

bool CJournalClaims::Claim(const std::wstring& path, size_t row, size_t& holder)
{
    std::wstring key = path;
    if (!key.empty())
        ::CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& [claimed, owner] : m_claims) {
        // A row may claim its own file again: the set ignores the equal pair.
        if (claimed == key && owner != row) {
            holder = owner;
            return false;
        }
    }
    m_claims.insert({key, row});
    return true;
}

void CJournalClaims::Release(size_t row)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto claim = m_claims.begin(); claim != m_claims.end();)
        claim = claim->second == row ? m_claims.erase(claim) : std::next(claim);
}

void CJournalClaims::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_claims.clear();
}
