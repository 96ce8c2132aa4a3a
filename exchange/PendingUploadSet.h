#pragma once
#include <array>

// The directories of one upload, in the order of sending.
enum class UploadDirectory {
    Operations,
    Employees,
    Addresses,
    Documents,
    Wares,
    WaresSN,
    DocumentPlan,
    InfoTable,
};

constexpr int kUploadDirectoryCount = 8;

class PendingUploadSet {
public:
    void Set(UploadDirectory directory, bool pending = true) { m_flags[Index(directory)] = pending; }
    bool IsSet(UploadDirectory directory) const { return m_flags[Index(directory)]; }
    bool AnySelected() const
    {
        for (bool flag : m_flags)
            if (flag)
                return true;
        return false;
    }

private:
    static int Index(UploadDirectory directory) { return static_cast<int>(directory); }

    std::array<bool, kUploadDirectoryCount> m_flags{};
};
