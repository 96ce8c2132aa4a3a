#include "FullDisk.h"
#include "ProgramFolderCopy.h"
#include "RandomInput.h"
#include "TermSim.h"
#include "util/CodePage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

bool Exists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

size_t IndexOf(const std::vector<std::string>& requests, const std::string& request)
{
    return static_cast<size_t>(std::find(requests.begin(), requests.end(), request) - requests.begin());
}

// dravlink.exe run with keys, as another program runs it: no display, a project, the
// port set to a simulator.
class CommandLineRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_program.CreateProject();
        WriteFileBytes(m_program.DataFile(L"ops.ux3"), util::ToCodePage(L"1;1;Приёмка;1;2001\r\n2;1;Отгрузка;1;2002\r\n", 1251));
    }

    void StartTerminal(const std::string& scenario = std::string())
    {
        m_terminal = std::make_unique<TermSim>(m_simulatorFolder, scenario);
        ASSERT_TRUE(m_terminal->Listening());
        WriteFileBytes(m_terminal->StateFile(L"journal.txt"),
                       "4601234567893;2;1;1;1;501;100;15.12.2026 10:00:00;\n"
                       "\xD0\x9C\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE;1;1;1;1;501;101;15.12.2026 10:01:00;\n");
        m_program.SetPort(m_terminal->PortText());
    }

    DWORD Run(const std::wstring& keys)
    {
        const ProgramRun run = RunProgram(m_program.Program(), keys, 120000);
        EXPECT_TRUE(run.finished) << "still running";
        return run.exitCode;
    }

    std::string Report() const { return ReadFileBytes(m_program.DataFile(L"errors.txt")); }

    ProgramFolderCopy m_program;
    TempFolder m_simulatorFolder;
    std::unique_ptr<TermSim> m_terminal;
};

TEST_F(CommandLineRun, JournalFirstThenTheDeferredUploadAndTheReport)
{
    StartTerminal();
    EXPECT_EQ(Run(L"/x /o ops.ux3 /j"), 0u);
    EXPECT_EQ(Report(), util::ToCodePage(L"0;Нет ошибок;\r\n", 1251));
    EXPECT_EQ(ReadFileBytes(m_program.DataFile(L"journal.txt")),
              util::ToCodePage(L"4601234567893;2;1;1;1;501;100;15.12.2026 10:00:00;\r\n"
                          L"Молоко;1;1;1;1;501;101;15.12.2026 10:01:00;\r\n", 1251));
    const std::vector<std::string> requests = m_terminal->Requests();
    ASSERT_LT(IndexOf(requests, "CMD 111"), requests.size());
    EXPECT_LT(IndexOf(requests, "CMD 021"), IndexOf(requests, "CMD 111"));
    EXPECT_EQ(ReadFileBytes(m_terminal->StateFile(L"operations.txt")).empty(), false);
}

TEST_F(CommandLineRun, CyrillicFileNamesAndRecordsReachTheTerminal)
{
    StartTerminal();
    WriteFileBytes(m_program.DataFile(L"товары.ux7"), util::ToCodePage(L"100;Молоко 3,2%;4601234567893\r\n", 1251));
    EXPECT_EQ(Run(L"/w товары.ux7 /j журнал.txt"), 0u);
    EXPECT_TRUE(Exists(m_program.DataFile(L"журнал.txt")));
    EXPECT_NE(ReadFileBytes(m_terminal->StateFile(L"wares.txt")).find("\xD0\x9C\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE"),
              std::string::npos);
}

TEST_F(CommandLineRun, EdgeCasesOfTheKeys)
{
    StartTerminal();
    struct Case {
        const wchar_t* keys;
        DWORD code;
        const wchar_t* report;  // nullptr: no report file
    };
    const Case cases[] = {
        {L"/o ops.ux3 /J", 105, nullptr},
        {L"/x /q", 100, L"100;Ошибка в параметрах командной строки Dravlink;\r\n"},
        {L"/x /j out.txt o=5", 100, L"100;Ошибка в параметрах командной строки Dravlink;\r\n"},
        {L"/x /s", 100, L"100;Ошибка в параметрах командной строки Dravlink;\r\n"},
        {L"/x /f x=1", 100, L"100;Ошибка в параметрах командной строки Dravlink;\r\n"},
        {L"/x /s o=7 e=3", 0, L"0;Нет ошибок;\r\n"},
        {L"/x /f", 0, L"0;Нет ошибок;\r\n"},
        {L"/c", 0, nullptr},
    };
    for (const Case& c : cases) {
        ::DeleteFileW(m_program.DataFile(L"errors.txt").c_str());
        EXPECT_EQ(Run(c.keys), c.code) << c.keys;
        if (c.report)
            EXPECT_EQ(Report(), util::ToCodePage(c.report, 1251)) << c.keys;
        else
            EXPECT_FALSE(Exists(m_program.DataFile(L"errors.txt"))) << c.keys;
    }
    // Neither the unknown key nor the syntax errors sent a directory.
    EXPECT_EQ(IndexOf(m_terminal->Requests(), "CMD 111"), m_terminal->Requests().size());
}

TEST_F(CommandLineRun, CountAndIdentificationFiles)
{
    StartTerminal("program=Pelvor\nversion=4.3.5.0\nterminal=T-100\ndevice=00123\n");
    EXPECT_EQ(Run(L"/n /i терминал.txt"), 0u);
    EXPECT_EQ(ReadFileBytes(m_program.DataFile(L"j_count.txt")), "2");
    const std::string identification = ReadFileBytes(m_program.DataFile(L"терминал.txt"));
    EXPECT_EQ(identification.rfind(util::ToCodePage(L"Программа: Pelvor\r\nВерсия программы: 4.3.5.0\r\n\r\nТерминал: T-100\r\n"
                                               L"DeviceID: 00123\r\n\r\nВерсия telecom.dll: ", 1251),
                                   0),
              0u);
    EXPECT_NE(identification.back(), '\n');
}

TEST_F(CommandLineRun, RefusedSynchronisationReportsTheTerminalsText)
{
    StartTerminal("sync_reply=ERR;3;Нет данных\n");
    EXPECT_EQ(Run(L"/o ops.ux3 /x"), 203u);
    EXPECT_EQ(Report(), util::ToCodePage(L"203;Неизвестный код ошибки;Нет данных\r\n", 1251));
}

TEST_F(CommandLineRun, LinkFailuresEndWithTheExchangesCode)
{
    struct Case {
        const char* scenario;  // nullptr: nothing listens
        const wchar_t* keys;
        DWORD code;
    };
    const Case cases[] = {
        {nullptr, L"/x /c", 3},
        {nullptr, L"/o ops.ux3 /x", 3},
        {"silent=PING\n", L"/x /c", 4},
        {"silent=PING\n", L"/o ops.ux3 /x", 4},
    };
    for (const Case& c : cases) {
        ::DeleteFileW(m_program.DataFile(L"errors.txt").c_str());
        if (c.scenario)
            StartTerminal(c.scenario);
        else
            m_program.SetPort(L"tcp:127.0.0.1:1");
        EXPECT_EQ(Run(c.keys), c.code) << c.keys;
        EXPECT_EQ(Report().substr(0, 2), std::to_string(c.code) + ";") << c.keys;
    }
}

// A data folder without free space: nothing is reported as done, the terminal keeps its
// journal, and the files of an earlier run stay whole.
TEST_F(CommandLineRun, FullDiskStopsTheRunBeforeTheJournalIsClearedAndKeepsEarlierFiles)
{
    FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << disk.Reason();
    m_program.CreateProject(disk.File(L"shop.kvc"));
    const std::pair<std::wstring, std::string> earlier[] = {
        {disk.File(L"files\\id_term.txt"), util::ToCodePage(L"Программа: Pelvor\r\n", 1251)},
        {disk.File(L"files\\errors.txt"), util::ToCodePage(L"0;Нет ошибок;\r\n", 1251)},
    };
    for (const auto& [path, content] : earlier)
        WriteFileBytes(path, content);
    StartTerminal();
    const std::string terminalJournal = ReadFileBytes(m_terminal->StateFile(L"journal.txt"));
    ASSERT_TRUE(disk.Fill());

    EXPECT_EQ(Run(L"/i /x"), 11u);
    EXPECT_EQ(Run(L"/j journal.txt /c /x"), 10u);

    const std::vector<std::string> requests = m_terminal->Requests();
    EXPECT_LT(IndexOf(requests, "CMD 021"), requests.size());
    EXPECT_EQ(IndexOf(requests, "CMD 001"), requests.size()) << "the journal was cleared";
    EXPECT_EQ(IndexOf(requests, "CMD 004"), requests.size());
    EXPECT_EQ(ReadFileBytes(m_terminal->StateFile(L"journal.txt")), terminalJournal);
    for (const auto& [path, content] : earlier)
        EXPECT_EQ(ReadFileBytes(path), content);
}

// dravlink.exe killed at random moments of a long journal download: the journal file
// holds the earlier content or, once the download is whole, the new journal (overwrite
// on) or the earlier content followed by it (overwrite off), never a part; the terminal
// is cleared only after a whole journal; what a killed run leaves behind is a temporary
// file by name, and the next run takes it away.
TEST_F(CommandLineRun, KilledJournalDownloadLeavesTheEarlierOrTheWholeFileAndTheTerminalsJournal)
{
    constexpr int kLines = 20000;
    std::string terminalJournal;
    std::string downloaded;
    for (int i = 0; i < kLines; ++i) {
        char line[80];
        std::snprintf(line, sizeof(line), "46%011d;1;1;1;1;501;100;15.12.2026 10:00:00;", i);
        terminalJournal += std::string(line) + "\n";
        downloaded += std::string(line) + "\r\n";
    }
    const std::wstring journal = m_program.DataFile(L"journal.txt");
    const std::string earlier = util::ToCodePage(L"4601234567893;2;1;1;1;501;100;14.12.2026 10:00:00;\r\nМолоко;1", 1251) +
                                "\r\nno line break";
    const std::wregex temporary(L"~dl[0-9a-f]{8}\\.tmp");
    const std::wstring settingsFile = m_program.File(L"dravlink.ini");
    std::mt19937 random(RunSeed("CommandLineRun.KilledJournalDownload"));

    // Starts the run against a new terminal holding the long journal; false when it did
    // not get as far as asking for the lines.
    ChildProcess run;
    const auto startDownload = [&] {
        m_terminal.reset();
        StartTerminal();
        WriteFileBytes(m_terminal->StateFile(L"journal.txt"), terminalJournal);
        WriteFileBytes(journal, earlier);
        return run.Start(m_program.Program(), L"/j journal.txt /c", nullptr, nullptr, nullptr) &&
               m_terminal->WaitForRequest("CMD 021", 60000);
    };

    // A whole run tells how long the lines take to come.
    ASSERT_TRUE(startDownload());
    const ULONGLONG linesStart = ::GetTickCount64();
    DWORD exitCode = 1;
    ASSERT_TRUE(run.Wait(120000, exitCode));
    const ULONGLONG linesTime = ::GetTickCount64() - linesStart;
    ASSERT_EQ(exitCode, 0u);
    ASSERT_EQ(ReadFileBytes(journal), downloaded);
    std::printf("%d journal lines in %llu ms\n", kLines, linesTime);

    int keptEarlier = 0;
    int whole = 0;
    for (const int overwrite : {1, 0}) {
        settings::WriteText(settingsFile, settings::kOverwriteJournal, std::to_wstring(overwrite));
        const std::string complete = overwrite ? downloaded : earlier + downloaded;
        for (int kill = 0; kill < 2; ++kill) {
            const unsigned long delay = static_cast<unsigned long>(random() % (linesTime + linesTime / 10 + 1));
            SCOPED_TRACE("overwrite " + std::to_string(overwrite) + ", killed " + std::to_string(delay) +
                         " ms after the lines were asked for");
            ASSERT_TRUE(startDownload());
            ::Sleep(delay);
            run.Kill();

            const std::string file = ReadFileBytes(journal);
            EXPECT_TRUE(file == earlier || file == complete)
                << "a cut journal file of " << file.size() << " bytes (earlier " << earlier.size() << ", whole "
                << complete.size() << ")";
            keptEarlier += file == earlier;
            whole += file == complete;
            const std::string onTheTerminal = ReadFileBytes(m_terminal->StateFile(L"journal.txt"));
            if (onTheTerminal.empty()) {
                EXPECT_EQ(file, complete) << "the terminal was cleared without the whole journal";
            } else {
                EXPECT_EQ(onTheTerminal, terminalJournal);
            }
            for (const std::wstring& name : FilesIn(m_program.DataFile(L""))) {
                if (name != L"ops.ux3" && name != L"journal.txt") {
                    EXPECT_TRUE(std::regex_match(name, temporary)) << testing::PrintToString(name);
                }
            }
        }
    }
    std::printf("kills: %d left the earlier file, %d the whole download\n", keptEarlier, whole);

    // The next run takes away what the killed ones left.
    StartTerminal();
    EXPECT_EQ(Run(L"/j journal.txt"), 0u);
    std::vector<std::wstring> left = FilesIn(m_program.DataFile(L""));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::wstring>{L"journal.txt", L"ops.ux3"}));
}

}  // namespace
