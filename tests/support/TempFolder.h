#pragma once
#include <string>
#include <vector>

namespace testing_support {

// A new empty folder under the temporary folder, removed with its content at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& Path() const { return m_path; }
    // A path inside the folder.
    std::wstring File(const std::wstring& name) const { return m_path + L"\\" + name; }
    // Writes the bytes into the named file and returns its full path.
    std::wstring Write(const std::wstring& name, const std::string& bytes) const;

private:
    std::wstring m_path;
};

// Whole files as bytes.
std::string ReadFileBytes(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, const std::string& bytes);
// The names of the files (not folders) in a folder, in the order of the name.
std::vector<std::wstring> FilesIn(const std::wstring& folder);

}  // namespace testing_support
