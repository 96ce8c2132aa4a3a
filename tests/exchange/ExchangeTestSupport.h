#pragma once
// What the unit tests of the upload, journal and maintenance exchanges share: a fake
// terminal, recorded message boxes and pauses, and path values in a folder of their own.
#include "app/Paths.h"

#include "FakeTelecom.h"
#include "MessageBoxRecorder.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace exchange_tests {

// The calls the fake saw, with the PC's time stamp (fourteen digits after "303")
// written as "SendData <time>".
inline std::vector<std::wstring> CallsWithTime(const std::vector<std::wstring>& calls)
{
    static const std::wregex stamp(L"SendData \\d{14}");
    std::vector<std::wstring> result;
    for (size_t i = 0; i < calls.size(); ++i) {
        const bool afterClock = i > 0 && calls[i - 1] == L"SendCommand 303";
        result.push_back(afterClock && std::regex_match(calls[i], stamp) ? L"SendData <time>" : calls[i]);
    }
    return result;
}

// Cyrillic text in Windows-1251 bytes, for files on the PC.
inline std::string Cp1251(const std::wstring& text)
{
    const int size = ::WideCharToMultiByte(1251, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(1251, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

// Linux's full device seen through Wine: it opens, and every write fails at once as on a
// disk without free space (the C runtime does not buffer a device; a buffered file on a
// full disk fails at the close instead, which the app_tests cover on a full tmpfs).
constexpr wchar_t kFullDisk[] = L"Z:\\dev\\full";

// While it lives, every path value points into one folder.
class ScopedPaths {
public:
    explicit ScopedPaths(const testing_support::TempFolder& folder) : m_saved(Paths())
    {
        PathValues& paths = Paths();
        paths.dataFolder = folder.Path() + L"\\";
        paths.operationsPath = folder.File(L"p_opers.ux3");
        paths.employeesPath = folder.File(L"p_authors.ux4");
        paths.addressesPath = folder.File(L"p_address.ux5");
        paths.documentsPath = folder.File(L"p_ndocs.ux6");
        paths.waresPath = folder.File(L"p_wares.ux7");
        paths.waresSnPath = folder.File(L"p_waresl2.ux8");
        paths.documentPlanPath = folder.File(L"p_ndocsplan.ux9");
        paths.journalPath = folder.File(L"p_journal.txt");
        paths.infoTablePath = folder.File(L"info.txt");
    }
    ~ScopedPaths() { Paths() = m_saved; }
    ScopedPaths(const ScopedPaths&) = delete;
    ScopedPaths& operator=(const ScopedPaths&) = delete;

private:
    PathValues m_saved;
};

class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.Path().empty()); }

    std::vector<std::wstring> Calls() const { return CallsWithTime(fake.Calls()); }
    std::vector<std::wstring> MessageTexts() const
    {
        std::vector<std::wstring> texts;
        for (const auto& message : messages.Messages())
            texts.push_back(message.text);
        return texts;
    }
    // Each exchange gives back every reference it took.
    void ExpectReleased() const { EXPECT_EQ(fake.References(), 1u); }

    testing_support::TempFolder folder;
    ScopedPaths paths{folder};
    testing_support::MessageBoxRecorder messages;
    testing_support::FakeTelecom fake;
    testing_support::ScopedTelecomFactory factory{fake};
    std::vector<unsigned long> pauses;
};

}  // namespace exchange_tests
