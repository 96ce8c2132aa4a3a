/*
 * Runs the real dravlink.exe as a child process against simulated terminals and checks what it
 * leaves behind: the exit code, the files in the data folder, and the requests and state files on
 * the simulator's side. The fixture makes a project with one directory file. StartTerminal then
 * starts a simulator, gives it a journal and writes its port into the settings, so it has to come
 * before a Run that should reach a terminal. The later tests start several processes at once, fill
 * a disk, or kill the process during a download.
 */
#include "FullDisk.h"
#include "ProgramFolderCopy.h"
#include "RandomInput.h"
#include "RealisticData.h"
#include "TermSim.h"
#include "util/CodePage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

bool Exists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The journal as the PC writes it from the simulator's (UTF-8, LF): Windows-1251, CR LF.
std::string JournalOnThePc(const std::string& terminalJournal)
{
    std::wstring lines;
    // Works on decoded characters, so only real line feeds are widened: "a\nb" becomes "a\r\nb".
    // The input must hold bare LF; a CR already there would be doubled.
    for (const wchar_t c : util::FromCodePage(terminalJournal, CP_UTF8))
        lines += c == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, c);
    return util::ToCodePage(lines, 1251);
}

// Milliseconds of the day of a transcript line ("HH:MM:SS.mmm ..."); -1 for none.
long TranscriptTime(const std::string& line)
{
    unsigned hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
    // The widths keep each number to its own digits, and the text after the milliseconds is not
    // looked at. Fewer than four numbers means the line does not begin with a time.
    if (std::sscanf(line.c_str(), "%2u:%2u:%2u.%3u", &hours, &minutes, &seconds, &milliseconds) != 4)
        return -1;
    // For example 00:01:02.003 gives ((0 * 60 + 1) * 60 + 2) * 1000 + 3 = 62003.
    return ((hours * 60 + minutes) * 60 + seconds) * 1000L + milliseconds;
}

// The first and the last time of a simulator's transcript file.
std::pair<long, long> TranscriptSpan(const std::wstring& transcript)
{
    const std::string text = ReadFileBytes(transcript);
    // Starts at the last byte but one to step over the final line break. In "a\nb\n" the search
    // begins at index 2 and finds the break at index 1, so the last line is "b\n". With no earlier
    // break the whole text is the last line.
    const size_t lastLine = text.rfind('\n', text.size() >= 2 ? text.size() - 2 : 0);
    return {TranscriptTime(text), TranscriptTime(lastLine == std::string::npos ? text : text.substr(lastLine + 1))};
}

// Names only, without the path. A folder that does not exist gives an empty list, the same as one
// without subfolders.
std::vector<std::wstring> FoldersIn(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..")
            names.push_back(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

// Counts line breaks, so a last line without one is not counted.
size_t CountLines(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Position of the first equal request, or requests.size() when there is none. The tests use that
// value both ways: equal to size() means "was not sent", less than size() means "was sent".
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
        // Two records, which is where the 2 for the directories in the exchange log test comes
        // from, and the 2 in the 3002 of the test with four runs.
        WriteFileBytes(m_program.DataFile(L"ops.ux3"), util::ToCodePage(L"1;1;Приёмка;1;2001\r\n2;1;Отгрузка;1;2002\r\n", 1251));
    }

    void StartTerminal(const std::string& scenario = std::string())
    {
        m_terminal = std::make_unique<TermSim>(m_simulatorFolder, scenario);
        ASSERT_TRUE(m_terminal->Listening());
        // Written as the terminal keeps it, UTF-8 with LF. The second name is spelled as bytes so
        // that it does not depend on the character set the compiler uses for narrow literals. The
        // tests rely on there being exactly two records.
        WriteFileBytes(m_terminal->StateFile(L"journal.txt"),
                       "4601234567893;2;1;1;1;501;100;15.12.2026 10:00:00;\n"
                       "\xD0\x9C\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xBA\xD0\xBE;1;1;1;1;501;101;15.12.2026 10:01:00;\n");
        // Only possible now: the port is known once the simulator is listening.
        m_program.SetPort(m_terminal->PortText());
    }

    DWORD Run(const std::wstring& keys)
    {
        // A run that takes longer than two minutes fails the test through the expectation below;
        // the exit code is returned in either case, for the caller's own comparison.
        const ProgramRun run = RunProgram(m_program.Program(), keys, 120000);
        EXPECT_TRUE(run.finished) << "still running";
        return run.exitCode;
    }

    std::string Report() const { return ReadFileBytes(m_program.DataFile(L"errors.txt")); }

    ProgramFolderCopy m_program;
    // Members are destroyed from last to first, so the simulator goes before the folder it works
    // in. Keep this order.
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
    // Has to be checked first. IndexOf gives size() for a missing request, so without an upload
    // the next comparison would hold for any journal request. With CMD 111 known to be present, it
    // proves both that CMD 021 was sent and that it came earlier, although /o stands before /j in
    // the keys.
    ASSERT_LT(IndexOf(requests, "CMD 111"), requests.size());
    EXPECT_LT(IndexOf(requests, "CMD 021"), IndexOf(requests, "CMD 111"));
    EXPECT_EQ(ReadFileBytes(m_terminal->StateFile(L"operations.txt")).empty(), false);
}

TEST_F(CommandLineRun, CyrillicFileNamesAndRecordsReachTheTerminal)
{
    StartTerminal();
    // The name goes through the command line and the contents through a change of encoding: the
    // file is Windows-1251 here, while the check below looks for the UTF-8 bytes of the same word
    // on the terminal.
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
    // The check after the loop covers the requests of all rows together. It works because the only
    // row with a directory key, the first, breaks off at the unknown /J before its deferred
    // upload. A new row that uploads successfully would break it.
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
    // The report of the row before is deleted first; otherwise a row that expects no report would
    // find the old one, and a row that expects one could pass on it.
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
    // The two records of StartTerminal's journal, as bare digits without a line break.
    EXPECT_EQ(ReadFileBytes(m_program.DataFile(L"j_count.txt")), "2");
    const std::string identification = ReadFileBytes(m_program.DataFile(L"терминал.txt"));
    // rfind with position 0 can match only at the start, so 0 means "begins with this text". The
    // version number that follows is left open, as it may change with the library.
    EXPECT_EQ(identification.rfind(util::ToCodePage(L"Программа: Pelvor\r\nВерсия программы: 4.3.5.0\r\n\r\nТерминал: T-100\r\n"
                                               L"DeviceID: 00123\r\n\r\nВерсия telecom.dll: ", 1251),
                                   0),
              0u);
    EXPECT_NE(identification.back(), '\n');
}

TEST_F(CommandLineRun, RefusedSynchronisationReportsTheTerminalsText)
{
    // The code inside the terminal's reply does not become the exit code: the run ends with 203,
    // and only the text after the 3 appears, as the third field of the report.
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
    // Each fault is tried with a key that is carried out at once (/c) and with the upload that
    // waits for the end of the keys, since both ways have to bring the code out. No listener gives
    // 3; a terminal that accepts the connection but leaves PING unanswered gives 4.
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
        // Two characters are enough only because the codes here have one digit: for 3 the report
        // must begin with "3;". A row with a longer code needs a longer piece.
        EXPECT_EQ(Report().substr(0, 2), std::to_string(c.code) + ";") << c.keys;
    }
}

// The lines of the exchange log in the data folder, oldest first, each as its fields
// without the time (checked for its form) and the seconds.
std::vector<std::wstring> ExchangeLogLines(const std::wstring& log)
{
    std::vector<std::wstring> lines;
    const std::wstring text = util::FromCodePage(ReadFileBytes(log), 1251);
    // The whole line has to match, and the group keeps what lies between the time and the seconds:
    // "2026-12-15 10:00:00;a;b;0.5" gives "a;b". The seconds must have exactly one decimal.
    static const std::wregex line(L"\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d;(.*);\\d+\\.\\d");
    size_t at = text.find(L"\r\n");
    EXPECT_EQ(text.substr(0, at), L"date time;source;port;DeviceID;exchange;records;code;text;seconds");
    // Here at is the line break before the next line, which therefore starts at at + 2. The loop
    // ends when that break closes the text. A last line without a break is still taken: end is
    // npos, substr runs to the end of the text, and npos then stops the loop.
    while (at != std::wstring::npos && at + 2 < text.size()) {
        const size_t end = text.find(L"\r\n", at + 2);
        const std::wstring one = text.substr(at + 2, end - at - 2);
        std::wsmatch fields;
        EXPECT_TRUE(std::regex_match(one, fields, line)) << util::ToCodePage(one, CP_UTF8);
        // After a failed match fields is empty. The line is then kept whole, so the number of
        // lines stays right and the caller's comparison shows the odd one.
        lines.push_back(fields.size() > 1 ? fields[1].str() : one);
        at = end;
    }
    return lines;
}

// Every key that talks to the terminal leaves its line when it ends, failed ones too; the
// journal, and only the journal, leaves its copy in the archive under the DeviceID that
// the run identified.
TEST_F(CommandLineRun, EveryKeyThatTalksToTheTerminalLeavesItsLineInTheExchangeLog)
{
    StartTerminal("program=Pelvor\nversion=4.3.5.0\nterminal=T-100\ndevice=00123\n");
    WriteFileBytes(m_terminal->StateFile(L"info.txt"), "1;info\n");
    // Read before the run, because /c in the same run empties the journal on the terminal.
    const std::string terminalJournal = ReadFileBytes(m_terminal->StateFile(L"journal.txt"));
    // /i comes first so that the DeviceID is known for all the lines after it. /o stands before
    // /c, yet its line is expected last, because the upload waits until the other keys are done.
    EXPECT_EQ(Run(L"/i /n /j journal.txt /q info.txt -r /s o=7 /f o=5 /o ops.ux3 /c"), 0u);
    m_program.SetPort(L"tcp:127.0.0.1:1");
    // A second process that reaches no terminal. Its line must have an empty DeviceID, which shows
    // that the 00123 of the first run is not carried over, and it must leave no copy in the
    // archive.
    EXPECT_EQ(Run(L"/j"), 3u);

    const std::wstring port = m_terminal->PortText();
    // Taken from the simulator and not from the settings, which name another port by now.
    const std::wstring prefix = L"командная строка;" + port + L";00123;";
    EXPECT_EQ(ExchangeLogLines(m_program.DataFile(L"exchange_log.csv")),
              (std::vector<std::wstring>{
                  prefix + L"идентификация;0;0;Нет ошибок",
                  prefix + L"количество строк;0;0;Нет ошибок",
                  prefix + L"журнал;2;0;Нет ошибок",
                  prefix + L"таблица info;0;0;Нет ошибок",
                  prefix + L"текущая выборка;0;0;Нет ошибок",
                  prefix + L"фильтры;0;0;Нет ошибок",
                  prefix + L"очистка журнала;0;0;Нет ошибок",
                  prefix + L"справочники;2;0;Нет ошибок",
                  L"командная строка;tcp:127.0.0.1:1;;журнал;0;3;Ошибка открытия порта",
              }));

    const std::wstring archive = m_program.DataFile(L"archive");
    const std::vector<std::wstring> days = FoldersIn(archive);
    // One day folder with one file in it: neither the other exchanges of the first run nor the
    // failed journal of the second added a copy.
    ASSERT_EQ(days.size(), 1u);
    const std::vector<std::wstring> copies = FilesIn(archive + L"\\" + days[0]);
    ASSERT_EQ(copies.size(), 1u);
    // Six digits, then the DeviceID, for example 101530_00123.txt.
    EXPECT_TRUE(std::regex_match(copies[0], std::wregex(L"\\d{6}_00123\\.txt"))) << util::ToCodePage(copies[0], CP_UTF8);
    EXPECT_EQ(ReadFileBytes(archive + L"\\" + days[0] + L"\\" + copies[0]), JournalOnThePc(terminalJournal));
}

// A log that cannot be written leaves the result as it was; the report says why.
TEST_F(CommandLineRun, ALogThatCannotBeWrittenChangesNoResultAndTheReportSaysWhy)
{
    StartTerminal();
    // A folder with the log's name makes it impossible to open the log as a file.
    ASSERT_TRUE(::CreateDirectoryW(m_program.DataFile(L"exchange_log.csv").c_str(), nullptr));
    EXPECT_EQ(Run(L"/x /i"), 0u);
    // Compared only up to the opening bracket; what follows is left out because it depends on the
    // system. The first two fields must still be those of a successful run.
    EXPECT_EQ(Report().rfind(util::ToCodePage(L"0;Нет ошибок;Журнал обменов не записан: " +
                                                  m_program.DataFile(L"exchange_log.csv") + L" (",
                                              1251),
                             0),
              0u)
        << Report();
}

// Four runs at once on one project, each with the port of its own terminal and /p in a
// place of its own: every terminal gets the same directories, every run writes its own
// journal, identification and report, and nothing the runs share is written (the settings
// name a port where nothing listens, so a run that took it would end with 3).
TEST_F(CommandLineRun, FourRunsAtOnceOnOneProjectEachWithItsPortWriteOnlyTheirOwnFiles)
{
    constexpr int kRuns = 4;
    // {P} the run's port, {N} its number.
    const std::array<const wchar_t*, kRuns> keys = {
        L"/p {P} /x report_{N}.txt /o ops.ux3 /w wares.ux7 /j journal_{N}.txt /i id_{N}.txt",
        L"/x report_{N}.txt /j journal_{N}.txt /p {P} /o ops.ux3 /w wares.ux7 /i id_{N}.txt",
        L"/x report_{N}.txt /o ops.ux3 /w wares.ux7 /j journal_{N}.txt /i id_{N}.txt /p {P}",
        L"/o ops.ux3 /p {P} /w wares.ux7 /i id_{N}.txt /j journal_{N}.txt /x report_{N}.txt",
    };
    WriteFileBytes(m_program.DataFile(L"wares.ux7"), WaresDirectory(24, 3000));
    m_program.SetPort(L"tcp:127.0.0.1:1");
    // Both files are read after the last change the test itself makes, so any later difference
    // comes from the runs.
    const std::string settings = ReadFileBytes(m_program.File(L"dravlink.ini"));
    const std::string project = ReadFileBytes(m_program.File(L"shop.kvc"));
    // Guards the comparison at the end: if the file could not be read, two empty strings would be
    // equal and prove nothing.
    ASSERT_FALSE(project.empty());

    // Declared in this order so that on the way out the processes go first, then the simulators,
    // then the folders the simulators write to.
    std::array<TempFolder, kRuns> terminalFolders;
    std::array<std::unique_ptr<TermSim>, kRuns> terminals;
    std::array<std::string, kRuns> journals;
    std::array<ChildProcess, kRuns> runs;
    // All simulators and journals are ready before the first process starts, and all processes are
    // started before the first is waited for. Joining these loops would make the runs follow one
    // another.
    for (int i = 0; i < kRuns; ++i) {
        const std::string number = std::to_string(i + 1);
        terminals[i] = std::make_unique<TermSim>(terminalFolders[i], "device=0000000" + number + "\n");
        ASSERT_TRUE(terminals[i]->Listening());
        // The different first argument gives each terminal its own journal, so a journal written
        // under another run's name is noticed. The check that the first two differ stands further
        // down.
        journals[i] = TerminalJournal(static_cast<unsigned>(i + 1), 3000, 3000);
        WriteFileBytes(terminals[i]->StateFile(L"journal.txt"), journals[i]);
    }
    for (int i = 0; i < kRuns; ++i) {
        std::wstring arguments = keys[i];
        arguments.replace(arguments.find(L"{P}"), 3, terminals[i]->PortText());
        // {P} occurs once in each line but {N} three times, so it is replaced until none is found.
        // The number put in contains no {N}, so the loop ends.
        for (size_t at; (at = arguments.find(L"{N}")) != std::wstring::npos;)
            arguments.replace(at, 3, std::to_wstring(i + 1));
        ASSERT_TRUE(runs[i].Start(m_program.Program(), arguments, nullptr, nullptr, nullptr)) << i + 1;
    }
    for (int i = 0; i < kRuns; ++i) {
        // Starts as a failure, so a wait that sets nothing cannot pass for exit code 0.
        DWORD exitCode = 1;
        EXPECT_TRUE(runs[i].Wait(180000, exitCode)) << "run " << i + 1 << " still running";
        EXPECT_EQ(exitCode, 0u) << "run " << i + 1 << ": "
                                << ReadFileBytes(m_program.DataFile(L"report_" + std::to_wstring(i + 1) + L".txt"));
    }

    // Side by side: the simulators' transcripts show when each terminal was served.
    long latestStart = 0;
    // One day in milliseconds, 86400000, above any time of day, so the first terminal's end
    // replaces it. The common time is the earliest end minus the latest start: starts up to 1400
    // and ends from 5000 give 3600 ms. A negative result means there was no moment common to all
    // four. It is printed for the reader and not tested.
    long earliestEnd = 24 * 3600 * 1000L;
    for (int i = 0; i < kRuns; ++i) {
        const std::pair<long, long> span = TranscriptSpan(terminalFolders[i].File(L"transcript.txt"));
        std::printf("terminal %d: served from %ld to %ld ms of the day\n", i + 1, span.first, span.second);
        latestStart = std::max(latestStart, span.first);
        earliestEnd = std::min(earliestEnd, span.second);
    }
    std::printf("all four served at once for %ld ms\n", earliestEnd - latestStart);

    std::vector<std::wstring> expectedFiles = {L"ops.ux3", L"wares.ux7"};
    // The first terminal is the pattern for the rest. It is checked for both directories here,
    // because four terminals that all lack a file would agree as well.
    const std::vector<std::wstring> received = FilesIn(terminals[0]->StateFolder());
    for (const wchar_t* directory : {L"operations.txt", L"wares.txt"})
        EXPECT_NE(std::find(received.begin(), received.end(), directory), received.end()) << directory;
    for (int i = 0; i < kRuns; ++i) {
        SCOPED_TRACE("run " + std::to_string(i + 1));
        const std::wstring number = std::to_wstring(i + 1);
        EXPECT_EQ(FilesIn(terminals[i]->StateFolder()), received);
        for (const wchar_t* directory : {L"operations.txt", L"wares.txt"})
            EXPECT_EQ(ReadFileBytes(terminals[i]->StateFile(directory)),
                      ReadFileBytes(terminals[0]->StateFile(directory)));
        EXPECT_EQ(ReadFileBytes(m_program.DataFile(L"journal_" + number + L".txt")), JournalOnThePc(journals[i]));
        EXPECT_EQ(ReadFileBytes(m_program.DataFile(L"report_" + number + L".txt")),
                  util::ToCodePage(L"0;Нет ошибок;\r\n", 1251));
        const std::string device = "DeviceID: 0000000" + std::to_string(i + 1) + "\r\n";
        EXPECT_NE(ReadFileBytes(m_program.DataFile(L"id_" + number + L".txt")).find(device), std::string::npos);
        for (const wchar_t* name : {L"journal_", L"report_", L"id_"})
            expectedFiles.push_back(name + number + L".txt");
    }
    // Equality among the terminals does not show that the directory is complete; the count of 3000
    // for the first one does, and through the comparisons above for all of them.
    EXPECT_EQ(CountLines(ReadFileBytes(terminals[0]->StateFile(L"wares.txt"))), 3000u);
    EXPECT_NE(journals[0], journals[1]);
    EXPECT_EQ(ReadFileBytes(m_program.File(L"dravlink.ini")), settings);
    EXPECT_EQ(ReadFileBytes(m_program.File(L"shop.kvc")), project);
    // One log for the four runs, every exchange's line whole; the DeviceID from where a
    // run has identified its terminal (the fourth before its journal, all before the
    // upload, which runs last).
    std::multiset<std::wstring> logged;
    for (const std::wstring& line : ExchangeLogLines(m_program.DataFile(L"exchange_log.csv")))
        logged.insert(line);
    std::multiset<std::wstring> expectedLines;
    for (int i = 0; i < kRuns; ++i) {
        const std::wstring run = L"командная строка;" + terminals[i]->PortText() + L";";
        const std::wstring device = L"0000000" + std::to_wstring(i + 1);
        const std::wstring lines = std::to_wstring(CountLines(journals[i]));
        // Only the fourth run identifies its terminal before it asks for the journal; the other
        // three journal lines have an empty DeviceID.
        expectedLines.insert(run + (i == 3 ? device : L"") + L";журнал;" + lines + L";0;Нет ошибок");
        expectedLines.insert(run + device + L";идентификация;0;0;Нет ошибок");
        // 3000 wares and the 2 operations of the fixture, counted together in one line.
        expectedLines.insert(run + device + L";справочники;3002;0;Нет ошибок");
    }
    EXPECT_EQ(logged, expectedLines);
    expectedFiles.push_back(L"exchange_log.csv");
    std::sort(expectedFiles.begin(), expectedFiles.end());
    // The full list of files, so a temporary file left by one of the runs fails the test too.
    EXPECT_EQ(FilesIn(m_program.DataFile(L"")), expectedFiles);
}

// A data folder without free space: nothing is reported as done, the terminal keeps its
// journal, and the files of an earlier run stay whole.
TEST_F(CommandLineRun, FullDiskStopsTheRunBeforeTheJournalIsClearedAndKeepsEarlierFiles)
{
    FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << disk.Reason();
    // Puts the project, and with it the data folder, on the disk that is about to be filled.
    m_program.CreateProject(disk.File(L"shop.kvc"));
    const std::pair<std::wstring, std::string> earlier[] = {
        {disk.File(L"files\\id_term.txt"), util::ToCodePage(L"Программа: Pelvor\r\n", 1251)},
        {disk.File(L"files\\errors.txt"), util::ToCodePage(L"0;Нет ошибок;\r\n", 1251)},
    };
    // Has to happen while there is still room; these are the files whose contents are compared at
    // the end.
    for (const auto& [path, content] : earlier)
        WriteFileBytes(path, content);
    StartTerminal();
    const std::string terminalJournal = ReadFileBytes(m_terminal->StateFile(L"journal.txt"));
    ASSERT_TRUE(disk.Fill());

    // The terminal answers but the identification file cannot be written, which gives 11. In the
    // next run the journal file cannot be written, which gives 10 and must end the run before /c.
    EXPECT_EQ(Run(L"/i /x"), 11u);
    EXPECT_EQ(Run(L"/j journal.txt /c /x"), 10u);

    const std::vector<std::string> requests = m_terminal->Requests();
    // Shows that the journal was really asked for, so the run failed at writing it and not earlier
    // on the link.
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
        // Each line gets its own 13-digit number, for example 4600000000007 for i = 7, so a
        // missing or repeated line changes the contents. A line has 50 characters and fits the
        // buffer. It is plain ASCII, so the terminal's and the PC's versions differ only in the
        // line end.
        std::snprintf(line, sizeof(line), "46%011d;1;1;1;1;501;100;15.12.2026 10:00:00;", i);
        terminalJournal += std::string(line) + "\n";
        downloaded += std::string(line) + "\r\n";
    }
    const std::wstring journal = m_program.DataFile(L"journal.txt");
    // Ends without a line break on purpose: with overwriting off the download must follow these
    // bytes directly, with nothing inserted or repaired between them.
    const std::string earlier = util::ToCodePage(L"4601234567893;2;1;1;1;501;100;14.12.2026 10:00:00;\r\nМолоко;1", 1251) +
                                "\r\nno line break";
    const std::wregex temporary(L"~dl[0-9a-f]{8}\\.tmp");
    const std::wstring settingsFile = m_program.File(L"dravlink.ini");
    std::mt19937 random(RunSeed("CommandLineRun.KilledJournalDownload"));

    // Starts the run against a new terminal holding the long journal; false when it did
    // not get as far as asking for the lines.
    ChildProcess run;
    const auto startDownload = [&] {
        // The old simulator has to be gone first. StartTerminal builds the new one before its
        // assignment destroys the old one, and the two would share a folder for that time.
        m_terminal.reset();
        StartTerminal();
        // Replaces the two short records that StartTerminal has just written.
        WriteFileBytes(m_terminal->StateFile(L"journal.txt"), terminalJournal);
        WriteFileBytes(journal, earlier);
        // Waits for the request only if the process has started. The return marks the moment from
        // which both the measured run and the kills are timed.
        return run.Start(m_program.Program(), L"/j journal.txt /c", nullptr, nullptr, nullptr) &&
               m_terminal->WaitForRequest("CMD 021", 60000);
    };

    // A whole run tells how long the lines take to come.
    ASSERT_TRUE(startDownload());
    const ULONGLONG linesStart = ::GetTickCount64();
    DWORD exitCode = 1;
    ASSERT_TRUE(run.Wait(120000, exitCode));
    const ULONGLONG linesTime = ::GetTickCount64() - linesStart;
    // The measured run must also be a correct one; otherwise the time would not describe a whole
    // download.
    ASSERT_EQ(exitCode, 0u);
    ASSERT_EQ(ReadFileBytes(journal), downloaded);
    std::printf("%d journal lines in %llu ms\n", kLines, linesTime);

    int keptEarlier = 0;
    int whole = 0;
    for (const int overwrite : {1, 0}) {
        settings::WriteText(settingsFile, settings::kOverwriteJournal, std::to_wstring(overwrite));
        // What the file must hold after a finished download under this setting. The earlier
        // contents are the only other result allowed.
        const std::string complete = overwrite ? downloaded : earlier + downloaded;
        for (int kill = 0; kill < 2; ++kill) {
            // Goes about a tenth beyond the measured time, so some kills may fall around the
            // clearing or after the end. With 1000 ms the delay is 0 to 1100 ms. The added 1 keeps
            // the divisor above zero when the measured time is 0.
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
            // Each comparison adds 0 or 1. The two counts are only printed, because where a random
            // kill falls cannot be demanded.
            keptEarlier += file == earlier;
            whole += file == complete;
            const std::string onTheTerminal = ReadFileBytes(m_terminal->StateFile(L"journal.txt"));
            // An empty journal means /c has taken effect, which is allowed only once the file on
            // the PC is complete. The opposite is no error: the file may be complete and the
            // terminal not yet cleared.
            if (onTheTerminal.empty()) {
                EXPECT_EQ(file, complete) << "the terminal was cleared without the whole journal";
            } else {
                EXPECT_EQ(onTheTerminal, terminalJournal);
            }
            for (const std::wstring& name : FilesIn(m_program.DataFile(L""))) {
                // The three names are those that belong in the folder; anything else must have the
                // form of a temporary file, so a half-written file under a usual name is noticed.
                if (name != L"ops.ux3" && name != L"journal.txt" && name != L"exchange_log.csv") {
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
    // Exactly the usual files: the leftovers of all kills are gone, and there is no report because
    // none of these runs had /x.
    EXPECT_EQ(left, (std::vector<std::wstring>{L"exchange_log.csv", L"journal.txt", L"ops.ux3"}));
}

}  // namespace
