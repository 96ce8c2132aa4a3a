/*
 * Checks the order of port names and how they are read from the registry. The sort is tested on
 * plain lists; for the reading, the fixture redirects HKEY_LOCAL_MACHINE to a key of its own,
 * fills it and calls the real GetSerialPorts. The redirection holds for the whole process, so
 * TearDown has to undo it.
 */
#include "util/FormatString.h"
#include "util/SerialPorts.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

using Ports = std::vector<std::wstring>;

struct SortCase {
    Ports given;
    Ports sorted;
};

class SortSerialPortsTest : public testing::TestWithParam<SortCase> {};

// Length decides first, which puts COM9 before COM10; plain text order would put COM10 before
// COM2. Among equal lengths the codes decide, so 'B' (0x42) comes before 'a' (0x61).
TEST_P(SortSerialPortsTest, ShorterFirstThenByCharacterCode)
{
    Ports ports = GetParam().given;
    SortSerialPorts(ports);
    EXPECT_EQ(ports, GetParam().sorted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SortSerialPortsTest,
    testing::Values(SortCase{{L"COM10", L"COM2", L"COM1"}, {L"COM1", L"COM2", L"COM10"}},
                    SortCase{{L"COM9", L"COM11", L"COM3", L"COM10"}, {L"COM3", L"COM9", L"COM10", L"COM11"}},
                    SortCase{{L"COM1", L"USB", L"COMa", L"COMB"}, {L"USB", L"COM1", L"COMB", L"COMa"}},
                    SortCase{{}, {}}));

// Points HKEY_LOCAL_MACHINE of this process at an empty key of the test's own, so that the
// real function reads a registry the test controls.
class GetSerialPortsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process number keeps two test runs at the same time from sharing a key.
        m_keyPath = FormatString(L"Software\\DravlinkTests\\SerialPorts%lu", ::GetCurrentProcessId());
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, m_keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    &m_machine, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(::RegOverridePredefKey(HKEY_LOCAL_MACHINE, m_machine), ERROR_SUCCESS);
    }

    // Ends the redirection before the key behind it is closed and deleted. This also runs when
    // SetUp failed, so the handle can still be null.
    void TearDown() override
    {
        ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        if (m_machine)
            ::RegCloseKey(m_machine);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, m_keyPath.c_str());
    }

    // Created below the redirected key, where GetSerialPorts will look for it. The caller closes
    // the handle; it is null on failure.
    HKEY CreateSerialCommKey()
    {
        HKEY key = nullptr;
        EXPECT_EQ(::RegCreateKeyExW(m_machine, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr, 0, KEY_ALL_ACCESS,
                                    nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }

    // The size is in bytes and includes the terminating null: "COM1" takes (4 + 1) * 2 = 10.
    static void SetText(HKEY key, const std::wstring& name, const std::wstring& data)
    {
        ::RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                         static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    }

private:
    std::wstring m_keyPath;
    HKEY m_machine = nullptr;
};

TEST_F(GetSerialPortsTest, WithoutTheKeyTheListIsEmpty)
{
    EXPECT_TRUE(GetSerialPorts().empty());
}

TEST_F(GetSerialPortsTest, ListsTheTextValuesSorted)
{
    HKEY key = CreateSerialCommKey();
    ASSERT_NE(key, nullptr);
    SetText(key, L"\\Device\\Serial10", L"COM10");
    SetText(key, L"\\Device\\Serial2", L"COM2");
    SetText(key, L"\\Device\\Serial1", L"COM1");
    // Value names are not used, however long they are.
    SetText(key, L"\\Device\\" + std::wstring(600, L'x'), L"COM4");
    // A number among the texts: it must be left out of the list without ending it.
    const DWORD number = 5;
    ::RegSetValueExW(key, L"\\Device\\NotAText", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
    ::RegCloseKey(key);

    EXPECT_EQ(GetSerialPorts(), (Ports{L"COM1", L"COM2", L"COM4", L"COM10"}));
}

}  // namespace
