#pragma once
#include "TempFolder.h"
#include "util/CodePage.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

// UTF-8 text of the test sources in the thread's ANSI code page (1251 under the tests).
inline std::string Ansi(const std::string& utf8)
{
    return util::ToCodePage(util::FromCodePage(utf8, CP_UTF8), CP_THREAD_ACP);
}

inline void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    std::ofstream out(util::ToCodePage(path, CP_ACP), std::ios::binary);
    out << bytes;
}

inline std::string ReadBytes(const std::wstring& path)
{
    std::ifstream in(util::ToCodePage(path, CP_ACP), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh temporary folder per test, removed with what is left in it.
class TempFolderTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_folder.Path().empty()); }

    std::wstring Path(const std::wstring& name) const { return m_folder.File(name); }

    std::vector<std::wstring> FileNames() const { return testing_support::FilesIn(m_folder.Path()); }

    testing_support::TempFolder m_folder;
};
