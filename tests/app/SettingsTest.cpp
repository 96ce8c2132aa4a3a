#include "app/Settings.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// A settings file of its own in the temporary folder, removed afterwards.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t folder[MAX_PATH];
        ::GetTempPathW(MAX_PATH, folder);
        wchar_t name[MAX_PATH];
        ::GetTempFileNameW(folder, L"ini", 0, name);
        m_file = name;
        ::DeleteFileW(m_file.c_str());
    }
    void TearDown() override { ::DeleteFileW(m_file.c_str()); }

    void WriteRaw(const char* content)
    {
        HANDLE file = ::CreateFileW(m_file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        ::WriteFile(file, content, static_cast<DWORD>(strlen(content)), &written, nullptr);
        ::CloseHandle(file);
    }

    std::wstring m_file;
};

TEST_F(SettingsFileTest, MissingFileGivesTheDefaults)
{
    EXPECT_EQ(settings::ReadText(m_file, settings::kPort, settings::kDefaultPort), L"COM1");
    EXPECT_EQ(settings::ReadText(m_file, settings::kConfig, L""), L"");
    EXPECT_EQ(settings::ReadInt(m_file, settings::kOverwriteJournal, 1), 1);
    EXPECT_EQ(settings::ReadInt(m_file, settings::kSetEdit, 0), 0);
}

TEST_F(SettingsFileTest, MissingKeyGivesItsDefaultOtherSectionsIgnored)
{
    WriteRaw("[other]\r\nport=COM9\r\n[dravlink.exe]\r\nconfig=D:\\shop\\main.kvc\r\n");
    EXPECT_EQ(settings::ReadText(m_file, settings::kPort, settings::kDefaultPort), L"COM1");
    EXPECT_EQ(settings::ReadText(m_file, settings::kConfig, L""), L"D:\\shop\\main.kvc");
    EXPECT_EQ(settings::ReadInt(m_file, settings::kOverwriteJournal, 1), 1);
}

TEST_F(SettingsFileTest, WrittenValueIsReadBackAtOnce)
{
    ASSERT_TRUE(settings::WriteText(m_file, settings::kPort, L"USB"));
    EXPECT_EQ(settings::ReadText(m_file, settings::kPort, settings::kDefaultPort), L"USB");
    ASSERT_TRUE(settings::WriteText(m_file, settings::kPort, L"COM12"));
    EXPECT_EQ(settings::ReadText(m_file, settings::kPort, settings::kDefaultPort), L"COM12");
    ASSERT_TRUE(settings::WriteText(m_file, settings::kOverwriteJournal, L"0"));
    EXPECT_EQ(settings::ReadInt(m_file, settings::kOverwriteJournal, 1), 0);
}

TEST_F(SettingsFileTest, AnEditOfTheFileTakesEffectAtTheNextRead)
{
    WriteRaw("[dravlink.exe]\r\nport=COM2\r\n");
    EXPECT_EQ(settings::ReadText(m_file, settings::kPort, settings::kDefaultPort), L"COM2");
    WriteRaw("[dravlink.exe]\r\nport=COM3\r\n");
    EXPECT_EQ(settings::ReadText(m_file, settings::kPort, settings::kDefaultPort), L"COM3");
}

}  // namespace
