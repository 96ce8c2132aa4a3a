#pragma once
#include "catalog/Directories.h"

#include <set>

// The files of one upload; they go in the catalogue's order of sending.
class CPendingUploadSet {
public:
    void Set(DirectoryKind directory, bool pending = true)
    {
        if (pending)
            m_pending.insert(directory);
        else
            m_pending.erase(directory);
    }
    bool IsSet(DirectoryKind directory) const { return m_pending.count(directory) != 0; }
    bool AnySelected() const { return !m_pending.empty(); }
    int Count() const { return static_cast<int>(m_pending.size()); }

private:
    std::set<DirectoryKind> m_pending;
};
