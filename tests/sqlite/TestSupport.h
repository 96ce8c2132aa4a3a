#pragma once
// Helpers shared by the database, project and device database tests.
#include "TempFolder.h"
#include "framework/MessageBox.h"

#include <windows.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The one temporary-folder helper of the tests.
using TempFolder = testing_support::TempFolder;

struct ShownBox {
    std::wstring text;
    std::wstring caption;
    UINT flags;
};

// Answers every message box of the code under test and remembers it.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();

    // Answers given in order; when none is left the box gets IDOK.
    void QueueAnswer(int answer) { m_answers.push_back(answer); }
    const std::vector<ShownBox>& Boxes() const { return m_boxes; }
    void Clear() { m_boxes.clear(); }

private:
    std::vector<ShownBox> m_boxes;
    std::deque<int> m_answers;
};

// A folder of the build tree given by CMake as a Windows path (under Wine: on drive Z:).
std::wstring BuildTreePath(const char* cmakePath);

std::string ReadBytes(const std::wstring& path);
void WriteBytes(const std::wstring& path, const std::string& bytes);
bool FileExists(const std::wstring& path);
// The names of the files that match a pattern such as "C:\\folder\\*.tmp".
std::vector<std::wstring> FindFiles(const std::wstring& pattern);

}  // namespace testsupport
