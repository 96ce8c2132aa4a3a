#pragma once
#include <string>

namespace testing_support {

// A file system that the test fills up: a small tmpfs that ctest mounts for the test
// program (use_full_disk in tests/support/CMakeLists.txt) and names in DRAV_FULL_DISK.
// Each object works in a new folder of its own there and removes it at the end.
class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // False when no such file system could be had; Reason() then tells why.
    bool Available() const { return !m_path.empty(); }
    const std::string& Reason() const { return m_reason; }

    // A path inside the folder.
    std::wstring File(const std::wstring& name) const { return m_path + L"\\" + name; }

    // Takes every free byte, so that the next write anywhere on it fails; true once a
    // write of a single byte to a new file is refused.
    bool Fill();

private:
    std::wstring m_path;
    std::string m_reason;
};

}  // namespace testing_support
