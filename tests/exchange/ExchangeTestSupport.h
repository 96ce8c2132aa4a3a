#pragma once
// What the unit tests of the upload, journal and maintenance exchanges share: a fake
// terminal, recorded message boxes and pauses, and project files in a folder of their own.
#include "catalog/ProjectFiles.h"

#include "FakeTelecom.h"
#include "MessageBoxRecorder.h"
#include "ProgressRecorder.h"
#include "TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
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

// The ways a reply list (journal, info table) can end part-way.
enum class ListFailure {
    LinkDrops,            // every call from that line on fails
    LineRefused,          // the Receive of that line fails
    TerminalFallsSilent,  // only empty replies come from that line on
    EndsEarly,            // the end line comes instead of that line
};

struct ListFailureCase {
    const char* name;
    ListFailure failure;
};

constexpr ListFailureCase kListFailures[] = {
    {"the link drops", ListFailure::LinkDrops},
    {"a line is refused", ListFailure::LineRefused},
    {"the terminal falls silent", ListFailure::TerminalFallsSilent},
    {"the list ends early", ListFailure::EndsEarly},
};

// The terminal answers listCommand with the lines and fails at line number failAt (from
// 0). receivesBefore is the number of replies the exchange receives before the list.
inline void FailListAt(testing_support::FakeTelecom& terminal, const std::wstring& listCommand,
                       std::vector<std::wstring> lines, size_t failAt, ListFailure failure, int receivesBefore)
{
    const std::wstring end(1, L'\x0004');
    const int failingReceive = receivesBefore + static_cast<int>(failAt) + 1;
    switch (failure) {
    case ListFailure::LinkDrops:
        lines.push_back(end);
        terminal.failWhen = [receives = 0, failingReceive](const std::wstring& call) mutable {
            if (call == L"Receive")
                ++receives;
            return receives >= failingReceive;
        };
        break;
    case ListFailure::LineRefused:
        lines.push_back(end);
        terminal.SetResult(L"Receive", 0, failingReceive);
        break;
    case ListFailure::TerminalFallsSilent:
        lines.resize(failAt);
        break;
    case ListFailure::EndsEarly:
        lines.resize(failAt);
        lines.push_back(end);
        break;
    }
    terminal.RepliesAfter(listCommand, lines);
}

// The files of a project whose data folder is the given folder.
inline ProjectFiles FilesIn(const testing_support::TempFolder& folder)
{
    ProjectFiles files;
    files.dataFolder = folder.Path() + L"\\";
    files.operationsPath = folder.File(L"p_opers.ux3");
    files.employeesPath = folder.File(L"p_authors.ux4");
    files.addressesPath = folder.File(L"p_address.ux5");
    files.documentsPath = folder.File(L"p_ndocs.ux6");
    files.waresPath = folder.File(L"p_wares.ux7");
    files.waresSnPath = folder.File(L"p_waresl2.ux8");
    files.documentPlanPath = folder.File(L"p_ndocsplan.ux9");
    files.journalPath = folder.File(L"p_journal.txt");
    files.infoTablePath = folder.File(L"info.txt");
    return files;
}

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
    ProjectFiles files = FilesIn(folder);
    testing_support::MessageBoxRecorder messages;
    testing_support::FakeTelecom fake;
    testing_support::ScopedTelecomFactory factory{fake};
    std::vector<unsigned long> pauses;
};

}  // namespace exchange_tests
