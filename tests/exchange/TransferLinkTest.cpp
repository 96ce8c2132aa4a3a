// The upload, journal and maintenance exchanges through the registered telecom.dll
// against termsim.exe over loopback: result codes, the files on the PC, the
// simulator's state folder and its transcript.
#include "exchange/DirectoryUpload.h"
#include "exchange/ExchangeCodes.h"
#include "exchange/JournalExchange.h"
#include "exchange/MaintenanceCommands.h"
#include "exchange/TerminalIdentity.h"

#include "ExchangeTestSupport.h"
#include "TermSim.h"
#include "Utf8.h"

#include <gmock/gmock.h>

#include <memory>
#include <thread>

namespace {

using exchange_tests::Cp1251;
using exchange_tests::FilesIn;
using testing_support::MessageBoxRecorder;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::TermSim;
using testing_support::WriteFileBytes;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Each test gets its own folder, PC files and message recorder, then drives one exchange and
// compares four traces of it: the returned code, the files on either side, the request transcript
// and the texts shown.
class TransferLink : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so no test runs on paths built
    // from an empty folder name.
    void SetUp() override { ASSERT_FALSE(folder.Path().empty()); }

    std::vector<std::wstring> MessageTexts() const
    {
        std::vector<std::wstring> texts;
        for (const auto& message : messages.Messages())
            texts.push_back(message.text);
        return texts;
    }

    // The simulator's requests with the time stamp as "DATA <time>".
    static std::vector<std::string> Requests(const TermSim& terminal)
    {
        std::vector<std::string> requests = terminal.Requests();
        // Starts at 1 because each entry is judged by the one before it. A time stamp has 5
        // characters of "DATA " and 14 digits, 19 in all, and follows "CMD 303" directly. A
        // directory record that happens to have 19 characters keeps its text, since another
        // request precedes it.
        for (size_t i = 1; i < requests.size(); ++i) {
            if (requests[i - 1] == "CMD 303" && requests[i].size() == 19 && requests[i].compare(0, 5, "DATA ") == 0)
                requests[i] = "DATA <time>";
        }
        return requests;
    }

    TempFolder folder;
    // Built from folder, so it must stay declared after it: members are initialised in the order
    // of declaration.
    ProjectFiles files = FilesIn(folder);
    MessageBoxRecorder messages;
};

// Records in the PC's directory files, Windows-1251.
struct DirectoryFile {
    DirectoryKind kind;
    // A pointer to member, so that one table serves whichever ProjectFiles object a test holds;
    // files.*file.path gives the actual path.
    std::wstring ProjectFiles::*path;
    // The three characters that follow "CMD " in the transcript and that name the directory in the
    // refusal text.
    const char* command;
    // The name, in the simulator's state folder, under which the received directory is kept.
    const wchar_t* stateFile;
    std::vector<std::wstring> records;
};

// The rows must stay in the order in which the upload sends the directories, because the expected
// transcript is built by walking this table and is compared in order. The records mix Cyrillic,
// "№", quotation marks and commas, so that a slip in the conversion from Windows-1251 to UTF-8
// shows.
const DirectoryFile kFiles[] = {
    {DirectoryKind::Operations, &ProjectFiles::operationsPath, "111", L"operations.txt",
     {L"5;3;Отгрузка;1;2900000000051", L"6;3;Приёмка;1;2900000000068;Д"}},
    {DirectoryKind::Employees, &ProjectFiles::employeesPath, "121", L"employees.txt", {L"1;Иванов И.И.;2100001"}},
    {DirectoryKind::Addresses, &ProjectFiles::addressesPath, "131", L"addresses.txt", {L"12;Склад №3, ряд 4;2200012"}},
    {DirectoryKind::Documents, &ProjectFiles::documentsPath, "141", L"documents.txt",
     {L"7;Накладная 7;от поставщика;2300007"}},
    {DirectoryKind::Wares, &ProjectFiles::waresPath, "151", L"wares.txt",
     {L"A-7;Молоко 3,2% «Домик»;4600001000017", L"B-1;Хлеб;4600002"}},
    {DirectoryKind::WaresSN, &ProjectFiles::waresSnPath, "161", L"wares_sn.txt", {L"4600001000017;A-7;1;партия 5"}},
    {DirectoryKind::DocumentPlan, &ProjectFiles::documentPlanPath, "171", L"document_plan.txt",
     {L"7;A-7;10;1;взять со склада"}},
    {DirectoryKind::InfoTable, &ProjectFiles::infoTablePath, "1F1", L"info.txt", {L"Версия справочников: 12", L"ok"}},
};

// Gives the PC's form of a record list: Windows-1251 with CR LF after each record, the last
// included. An empty list gives an empty string.
std::string FileBytes(const std::vector<std::wstring>& records)
{
    std::string bytes;
    for (const std::wstring& record : records)
        bytes += Cp1251(record) + "\r\n";
    return bytes;
}

// Gives the simulator's form of the same records: UTF-8 with a bare LF. Comparing a state file
// with this text therefore checks both the code page and the line ends.
std::string StateText(const std::vector<std::wstring>& records)
{
    std::string text;
    for (const std::wstring& record : records)
        text += ToUtf8(record) + "\n";
    return text;
}

TEST_F(TransferLink, UploadsEveryDirectoryIntoTheTerminal)
{
    TermSim terminal(folder);
    ASSERT_TRUE(terminal.Listening());
    CDirectoryUpload upload;
    upload.SetObserver(testing_support::ShownMessages());
    // The fixed opening of the transcript. The loop below appends one block for each directory:
    // its command, one DATA request for each record, then END.
    std::vector<std::string> expected = {"PING 3", "CMD 303", "DATA <time>", "CMD 002"};
    for (const DirectoryFile& file : kFiles) {
        // The extra line end leaves an empty line at the end of each file. The expected transcript
        // has no DATA request for it, so the test fails if the upload sends it.
        WriteFileBytes(files.*file.path, FileBytes(file.records) + "\r\n");
        upload.Select(file.kind);
        expected.push_back(std::string("CMD ") + file.command);
        for (const std::wstring& record : file.records)
            expected.push_back("DATA " + ToUtf8(record));
        expected.push_back("END");
    }
    // After the last directory the PC asks for the synchronisation and polls for its result. With
    // the simulator's default settings the fourth RECV brings the confirmation, and only then does
    // CMD 004 follow.
    expected.insert(expected.end(), {"CMD 003", "RECV", "RECV", "RECV", "RECV", "CMD 004", "BYE"});

    ASSERT_EQ(upload.UploadDirectories(terminal.PortText(), files), kExchangeSuccess);

    for (const DirectoryFile& file : kFiles)
        EXPECT_EQ(ReadFileBytes(terminal.StateFile(file.stateFile)), StateText(file.records)) << file.command;
    // regex_match needs the whole file to fit, so time.txt must hold fourteen digits and one line
    // end and nothing else.
    EXPECT_TRUE(std::regex_match(ReadFileBytes(terminal.StateFile(L"time.txt")), std::regex("[0-9]{14}\n")));
    // BYE is the last expected request. Waiting for it keeps the comparison from reading a
    // transcript that is still being written.
    ASSERT_TRUE(terminal.WaitForRequest("BYE"));
    EXPECT_THAT(Requests(terminal), ElementsAreArray(expected));
    EXPECT_THAT(MessageTexts(), IsEmpty());
}

TEST_F(TransferLink, LongRecordsAreJoinedAgainOnTheTerminal)
{
    TermSim terminal(folder);
    ASSERT_TRUE(terminal.Listening());
    // The parts add up to 4 + 440 + 5 = 449 characters, far more than the 200 of the next record,
    // so the terminal has to put the record together from pieces.
    const std::wstring long450 = L"9;3;" + std::wstring(440, L'Ж') + L";1;29";
    // 4 + 191 + 5 = 200 characters, asserted below because the case depends on this exact length.
    // The short record sent after it would show up glued to this one if the terminal took the 200
    // characters for an unfinished piece.
    const std::wstring exact200 = L"8;3;" + std::wstring(191, L'ы') + L";1;29";
    ASSERT_EQ(exact200.size(), 200u);
    WriteFileBytes(files.operationsPath, FileBytes({long450, exact200, L"10;3;x;1;2"}));
    // The line ends in a bare LF here, unlike the files made by FileBytes.
    WriteFileBytes(files.infoTablePath, std::string(1500, 'i') + "\n");
    CDirectoryUpload upload;
    upload.SetObserver(testing_support::ShownMessages());
    upload.Select(DirectoryKind::Operations);
    upload.Select(DirectoryKind::InfoTable);

    ASSERT_EQ(upload.UploadDirectories(terminal.PortText(), files), kExchangeSuccess);

    EXPECT_EQ(ReadFileBytes(terminal.StateFile(L"operations.txt")), StateText({long450, exact200, L"10;3;x;1;2"}));
    // Lines of the information table are not joined again: the 1500 characters arrive as one line
    // of 1023 and one of 477.
    EXPECT_EQ(ReadFileBytes(terminal.StateFile(L"info.txt")),
              std::string(1023, 'i') + "\n" + std::string(477, 'i') + "\n");
}

TEST_F(TransferLink, MalformedDirectoryIsRefusedWithCodeTwoHundredAndNotTakenOver)
{
    TermSim terminal(folder);
    ASSERT_TRUE(terminal.Listening());
    // An older directory is put on the terminal first, so that the test can tell "left alone" from
    // "never written".
    WriteFileBytes(terminal.StateFile(L"operations.txt"), "1;1;old;1;1\n");
    // The first record is good and the second has a word where the number belongs. The refusal has
    // to count records from 1 and name record 2.
    WriteFileBytes(files.operationsPath, FileBytes({L"5;3;Отгрузка;1;29", L"пять;3;Отгрузка;1;29"}));
    CDirectoryUpload upload;
    upload.SetObserver(testing_support::ShownMessages());
    upload.SetCaption(L"Dravlink");
    upload.Select(DirectoryKind::Operations);

    EXPECT_EQ(upload.UploadDirectories(terminal.PortText(), files), 200);

    EXPECT_EQ(upload.DiagnosticText(), L"Неверная запись 2 справочника 111");
    // The text shown is the diagnostic text, a line break and the notice that the upload was
    // cancelled.
    EXPECT_THAT(MessageTexts(), ElementsAre(L"Неверная запись 2 справочника 111\nЗагрузка справочников отменена!"));
    EXPECT_EQ(ReadFileBytes(terminal.StateFile(L"operations.txt")), "1;1;old;1;1\n");
    ASSERT_TRUE(terminal.WaitForRequest("BYE"));
    const std::vector<std::string> requests = terminal.Requests();
    // CMD 004 comes after a confirmed synchronisation in the successful upload, so a refused one
    // must end without it.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "CMD 004"), 0);
}

struct RefusalCase {
    const char* scenario;
    // What UploadDirectories must return. Zero also means that the terminal has taken the
    // directory over, which the loop checks by looking for its file.
    int code;
    std::wstring diagnosticText;
};

TEST_F(TransferLink, TerminalsSynchronisationReplyGivesTheUploadsCode)
{
    // Only a reply of the form "ERR;number;text" with a usable number hands over its number and
    // text: 3 comes back as 203. A bare ERR, a negative number, or SYNC with characters behind it
    // gives 110 and no text. A plain SYNC succeeds even after many polls.
    const RefusalCase cases[] = {
        {"sync_reply=ERR;3;Нет данных\n", 203, L"Нет данных"},
        {"sync_reply=ERR\nsync_polls=0\n", 110, L""},
        {"sync_reply=SYNC\\r\\n\n", 110, L""},
        {"sync_reply=ERR;-200;Справочник не принят\n", 110, L""},
        {"sync_reply=SYNC\nsync_polls=20\n", 0, L""},
    };
    for (const RefusalCase& test : cases) {
        SCOPED_TRACE(test.scenario);
        // A folder for each case, so that an employees.txt taken over in one case cannot be
        // mistaken for the result of another.
        TempFolder own;
        TermSim terminal(own, test.scenario);
        ASSERT_TRUE(terminal.Listening());
        WriteFileBytes(files.employeesPath, FileBytes({L"1;Петров;21"}));
        CDirectoryUpload upload;
        upload.SetObserver(SilentObserver());
        upload.Select(DirectoryKind::Employees);

        EXPECT_EQ(upload.UploadDirectories(terminal.PortText(), files), test.code);

        EXPECT_EQ(upload.DiagnosticText(), test.diagnosticText);
        // GetFileAttributesW gives INVALID_FILE_ATTRIBUTES for a file that does not exist, so the
        // comparison requires the file after success and its absence after any other code.
        EXPECT_EQ(::GetFileAttributesW(terminal.StateFile(L"employees.txt").c_str()) != INVALID_FILE_ATTRIBUTES,
                  test.code == 0)
            << "taken over only when confirmed";
    }
    EXPECT_THAT(MessageTexts(), IsEmpty());
}

// An empty reply means "not yet", so the PC polls until its limit. With the real pause the wait
// would take 3,736 times 50 ms, about 187 seconds. No directory is selected, which shows that the
// synchronisation runs without one too.
TEST_F(TransferLink, TerminalThatNeverConfirmsGivesFiveAfterTheLastPoll)
{
    TermSim terminal(folder, "sync_reply=\n");
    ASSERT_TRUE(terminal.Listening());
    CDirectoryUpload upload;
    upload.SetObserver(testing_support::ShownMessages());
    upload.SetPause([](unsigned long) {});  // the polls without their 50 ms: 3,736 round trips

    EXPECT_EQ(upload.UploadDirectories(terminal.PortText(), files), kSynchronisationTimedOut);

    EXPECT_THAT(MessageTexts(), ElementsAre(L"Ошибка обмена! Ошибка синхронизации!"));
    ASSERT_TRUE(terminal.WaitForRequest("BYE"));
    const std::vector<std::string> requests = terminal.Requests();
    // The polls are the only RECV requests of an upload, so this count fixes the limit exactly;
    // changing the limit means changing this number.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "RECV"), 3736);
}

TEST_F(TransferLink, TerminalThatStopsAnsweringThePollsGivesFourAfterTheComponentsLimit)
{
    // Here the polls get no answer at all, where the test above gets an empty one. The codes
    // differ, four against five, but the operator sees the same text.
    TermSim terminal(folder, "silent=RECV\n");
    ASSERT_TRUE(terminal.Listening());
    CDirectoryUpload upload;
    upload.SetObserver(testing_support::ShownMessages());

    const ULONGLONG start = ::GetTickCount64();
    EXPECT_EQ(upload.UploadDirectories(terminal.PortText(), files), kTerminalNotAnswering);
    // The first unanswered poll must end the exchange by the component's own time limit. Waiting
    // out that limit on many polls would overrun the 15 seconds.
    EXPECT_LT(::GetTickCount64() - start, 15000u);

    EXPECT_THAT(MessageTexts(), ElementsAre(L"Ошибка обмена! Ошибка синхронизации!"));
}

// The journal of the simulator: nine fields a line, UTF-8.
const std::vector<std::wstring> kJournal = {
    L"4600001000017;1;5;1;12;7;A-7;20240115103000;",
    L"4600002;2;5;2;12;7;B-1;20240115103100;Брак",
    L"4600001000017;3;6;1;13;8;A-7;20240115103200;",
    L"2900000000051;1;5;1;12;7;Ж-1;20240115103300;Пересорт",
};

std::string JournalBytes(const std::vector<std::wstring>& lines)
{
    return FileBytes(lines);
}

// Sets the environment variable that limits the component's offer, for one scope.
class ComponentOffer {
public:
    // An empty string is turned into a null pointer, which removes the variable instead of setting
    // it to an empty value.
    explicit ComponentOffer(const wchar_t* version)
    {
        ::SetEnvironmentVariableW(L"TELECOM_PROTOCOL", *version ? version : nullptr);
    }
    // Removes the variable and does not bring back an earlier value. The environment belongs to
    // the whole process, so an offer left behind would change the tests that follow.
    ~ComponentOffer() { ::SetEnvironmentVariableW(L"TELECOM_PROTOCOL", nullptr); }
};

TEST_F(TransferLink, EveryMixOfVersionsUploadsDownloadsAndShowsTheAgreedVersion)
{
    // Enough records for several windows, with Cyrillic names as on a real site.
    std::vector<std::wstring> wares;
    // Line i of the journal carries the barcode and code of ware i, so a lost or swapped line
    // shows in the byte comparison.
    std::vector<std::wstring> journalLines;
    for (int i = 1; i <= 400; ++i) {
        const std::wstring n = std::to_wstring(i);
        wares.push_back(L"W-" + n + L";Молоко «Домик в деревне» 3,2% " + n + L" мл;46000010" + std::to_wstring(10000 + i));
        journalLines.push_back(L"46000010" + std::to_wstring(10000 + i) + L";" + n + L";5;1;12;7;W-" + n +
                               L";20240115103000;партия " + n);
    }
    // The agreed version is the lower of the two sides: an offer of 3 to a terminal limited to 2
    // gives 2, and so does an offer of 2 to a terminal that knows 3. The PING shows what the
    // component offered, not what was agreed.
    const struct {
        const wchar_t* componentOffer;  // TELECOM_PROTOCOL; empty: not set
        const wchar_t* terminal;
        const char* ping;
        const wchar_t* agreed;
    } cases[] = {
        {L"", L"", "PING 3", L"3"},
        {L"", L"--protocol 2", "PING 3", L"2"},
        {L"", L"--protocol 1", "PING 3", L"1"},
        {L"2", L"--protocol 3", "PING 2", L"2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.componentOffer) + L" / " + c.terminal));
        // Has to be in force before the first link opens, and stays so until the end of the loop
        // pass, after the three exchanges.
        const ComponentOffer offer(c.componentOffer);
        TempFolder terminalFolder;
        TempFolder pcFolder;
        const ProjectFiles pcFiles = FilesIn(pcFolder);
        TermSim terminal(terminalFolder, std::string(), c.terminal);
        ASSERT_TRUE(terminal.Listening());

        WriteFileBytes(pcFiles.waresPath, FileBytes(wares));
        CDirectoryUpload upload;
        upload.SetObserver(testing_support::ShownMessages());
        upload.Select(DirectoryKind::Wares);
        ASSERT_EQ(upload.UploadDirectories(terminal.PortText(), pcFiles), kExchangeSuccess);
        EXPECT_EQ(ReadFileBytes(terminal.StateFile(L"wares.txt")), StateText(wares));

        // The journal goes straight into the state folder, in the simulator's UTF-8 form; the
        // download has to bring it back as Windows-1251 with CR LF.
        WriteFileBytes(terminal.StateFile(L"journal.txt"), StateText(journalLines));
        CJournalExchange journal;
        journal.SetObserver(testing_support::ShownMessages());
        journal.SetPause([](unsigned long) {});
        ASSERT_EQ(journal.DownloadJournal(terminal.PortText(), pcFiles.journalPath, false, false, FilterSet(), true),
                  kExchangeSuccess);
        EXPECT_EQ(ReadFileBytes(pcFiles.journalPath), JournalBytes(journalLines));

        CTerminalIdentity identity;

        identity.SetObserver(testing_support::ShownMessages());
        ASSERT_EQ(identity.IdentifyTerminal(terminal.PortText()), kExchangeSuccess);
        EXPECT_EQ(identity.ProtocolVersion(), c.agreed);
        // The version must be the last line of the text, with nothing after it.
        EXPECT_THAT(FormatTerminalIdentity(identity, DeviceIdLabel::DeviceId),
                    ::testing::EndsWith(std::wstring(L"\nВерсия протокола telecom: ") + c.agreed));

        ASSERT_TRUE(terminal.WaitForRequest("BYE"));
        const std::vector<std::string> requests = terminal.Requests();
        EXPECT_EQ(std::count(requests.begin(), requests.end(), c.ping), 3) << "each of the three links offers it";
        // The last ware must have been sent once: with several records under way at a time, a
        // repeated tail would show here.
        EXPECT_EQ(std::count(requests.begin(), requests.end(), "DATA " + ToUtf8(wares.back())), 1);
    }
    EXPECT_THAT(MessageTexts(), IsEmpty());
}


// Each upload reads the project it is handed: two projects uploaded at once in one
// process, each terminal gets its own project's directories.
TEST_F(TransferLink, TwoProjectsUploadedAtOnceEachTerminalReceivesItsOwnProjectsFiles)
{
    // The two projects have different records and even different record counts, so a file read
    // from the wrong project cannot pass.
    struct Project {
        TempFolder folder;
        TempFolder terminalFolder;
        std::vector<std::wstring> wares;
        std::vector<std::wstring> employees;
        int code = -1;
    };
    Project projects[2];
    projects[0].wares = {L"A-7;Молоко;46"};
    projects[0].employees = {L"1;Петров;21"};
    projects[1].wares = {L"B-1;Хлеб;47", L"B-2;Соль;48"};
    projects[1].employees = {L"2;Сидоров;22"};
    std::vector<std::unique_ptr<TermSim>> terminals;
    std::vector<ProjectFiles> projectFiles;
    for (Project& project : projects) {
        terminals.push_back(std::make_unique<TermSim>(project.terminalFolder));
        // The fatal checks all come before the threads start. A return from the test with a thread
        // not yet joined would end the whole process.
        ASSERT_TRUE(terminals.back()->Listening());
        projectFiles.emplace_back(project.folder.File(L"shop.kvc"));
        projectFiles.back().CreateDataFolder();
        WriteFileBytes(projectFiles.back().waresPath, FileBytes(project.wares));
        WriteFileBytes(projectFiles.back().employeesPath, FileBytes(project.employees));
    }

    std::vector<std::thread> uploads;
    for (size_t i = 0; i < 2; ++i) {
        // The index is copied because the loop variable changes while the thread runs. Everything
        // else is captured by reference and outlives the join. Each thread writes only its own
        // project's code, so no lock is needed.
        uploads.emplace_back([&, i] {
            CDirectoryUpload upload;
            upload.SetObserver(testing_support::ShownMessages());
            upload.Select(DirectoryKind::Wares);
            upload.Select(DirectoryKind::Employees);
            projects[i].code = upload.UploadDirectories(terminals[i]->PortText(), projectFiles[i]);
        });
    }
    // The codes may be read only after the joins, which make the threads' writes visible here.
    for (std::thread& upload : uploads)
        upload.join();

    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(projects[i].code, kExchangeSuccess);
        EXPECT_EQ(ReadFileBytes(terminals[i]->StateFile(L"wares.txt")), StateText(projects[i].wares));
        EXPECT_EQ(ReadFileBytes(terminals[i]->StateFile(L"employees.txt")), StateText(projects[i].employees));
    }
    EXPECT_THAT(MessageTexts(), IsEmpty());
}

TEST_F(TransferLink, DownloadsTheJournalInWindows1251)
{
    TermSim terminal(folder);
    ASSERT_TRUE(terminal.Listening());
    WriteFileBytes(terminal.StateFile(L"journal.txt"), StateText(kJournal));
    CJournalExchange journal;
    journal.SetObserver(testing_support::ShownMessages());

    ASSERT_EQ(journal.DownloadJournal(terminal.PortText(), files.journalPath, false, false, FilterSet(), true),
              kExchangeSuccess);

    EXPECT_EQ(ReadFileBytes(files.journalPath), JournalBytes(kJournal));
    ASSERT_TRUE(terminal.WaitForRequest("BYE"));
    // The readiness question and its answer come first, then the clock, then the line count, then
    // the journal. Four lines take five RECV requests after CMD 021, and CMD 004 follows only once
    // they are through.
    EXPECT_THAT(Requests(terminal),
                ElementsAre("PING 3", "CMD 998", "RECV", "CMD 999", "CMD 303", "DATA <time>", "CMD 020", "RECV",
                            "CMD 021", "RECV", "RECV", "RECV", "RECV", "RECV", "CMD 004", "BYE"));

    TempFolder other;
    const ProjectFiles otherFiles = FilesIn(other);
    journal.SetPause([](unsigned long) {});
    // The third argument asks for numbered lines: each stored line gets its position and a
    // semicolon in front, counted from 1.
    ASSERT_EQ(journal.DownloadJournal(terminal.PortText(), otherFiles.journalPath, true, false, FilterSet(), true),
              kExchangeSuccess);
    EXPECT_EQ(ReadFileBytes(otherFiles.journalPath),
              JournalBytes({L"1;" + kJournal[0], L"2;" + kJournal[1], L"3;" + kJournal[2], L"4;" + kJournal[3]}));
}

TEST_F(TransferLink, FiltersSelectTheLinesAndAreClearedAfterTheDownload)
{
    TermSim terminal(folder);
    ASSERT_TRUE(terminal.Listening());
    WriteFileBytes(terminal.StateFile(L"journal.txt"), StateText(kJournal));
    CJournalExchange journal;
    journal.SetObserver(testing_support::ShownMessages());
    journal.SetPause([](unsigned long) {});
    // A line must meet every filter that is set. The first journal line has operation 5, address
    // 12 and ware A-7. The second and fourth match the operation and the address but not the ware;
    // the third matches only the ware.
    FilterSet filters;
    filters.active = true;
    filters.operation = 5;
    filters.address = 12;
    filters.ware = L"A-7";

    ASSERT_EQ(journal.DownloadJournal(terminal.PortText(), files.journalPath, false, false, filters, true),
              kExchangeSuccess);

    EXPECT_EQ(ReadFileBytes(files.journalPath), JournalBytes({kJournal[0]}));
    EXPECT_EQ(ReadFileBytes(terminal.StateFile(L"filters.txt")), "") << "cleared with 40R";

    // Filters set by SetJournalFilters stay on the terminal until they are cleared, unlike those
    // handed to DownloadJournal, which last for that download.
    FilterSet cyrillicWare;
    cyrillicWare.active = true;
    cyrillicWare.ware = L"Ж-1";
    ASSERT_EQ(journal.SetJournalFilters(terminal.PortText(), cyrillicWare), kExchangeSuccess);
    EXPECT_EQ(ReadFileBytes(terminal.StateFile(L"filters.txt")), ToUtf8(L"ware=Ж-1\n"));
    // The fourth argument asks for the count alone. The inactive filter set leaves the terminal's
    // filter in force, so one line of the four is counted, and the file holds the bare number with
    // no line end.
    ASSERT_EQ(journal.DownloadJournal(terminal.PortText(), files.journalPath, false, true, FilterSet(), true),
              kExchangeSuccess);
    EXPECT_EQ(ReadFileBytes(files.journalPath), "1") << "the terminal's filter stays set";

    // An inactive filter set is the way to clear what the terminal holds.
    ASSERT_EQ(journal.SetJournalFilters(terminal.PortText(), FilterSet()), kExchangeSuccess);
    EXPECT_EQ(ReadFileBytes(terminal.StateFile(L"filters.txt")), "");
    ASSERT_TRUE(terminal.WaitForRequest("CMD 40R"));
    const std::vector<std::string> requests = terminal.Requests();
    // All four exchanges go through one CJournalExchange object, so the answer to the first
    // version question has to serve the later links as well.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "CMD --s"), 1) << "the version is checked once";
}

TEST_F(TransferLink, OldTerminalProgramRefusesFilters)
{
    TermSim terminal(folder, "version=4.3.4.9\n");
    ASSERT_TRUE(terminal.Listening());
    CJournalExchange journal;
    journal.SetObserver(testing_support::ShownMessages());
    FilterSet filters;
    filters.active = true;
    filters.barcode = L"4600002";

    EXPECT_EQ(journal.SetJournalFilters(terminal.PortText(), filters), kTerminalProgramTooOld);

    ASSERT_TRUE(terminal.WaitForRequest("BYE"));
    // The link closes right after the version reply: no filter command reaches a terminal that
    // would not understand it, and the refusal is reported by the code alone.
    EXPECT_THAT(terminal.Requests(), ElementsAre("PING 3", "CMD --s", "RECV", "BYE"));
    EXPECT_THAT(MessageTexts(), IsEmpty());
}

struct JournalScenario {
    const char* scenario;
    bool countOnly;
    int code;
    // What the journal file must hold afterwards. It starts as "before", and the exchanges append,
    // so any half-written result would show behind that word.
    std::string file;
    std::vector<std::wstring> shown;
};

TEST_F(TransferLink, JournalFailuresOfTheTerminal)
{
    // "1abc" does not count as ready although it begins with 1, and a line count must be a whole
    // number of sensible size, so "12abc" and 99999999999 are both refused. A count-only request
    // does not notice missing lines, as it fetches none; it appends 4 and gives "before4".
    const JournalScenario cases[] = {
        {"ready=0;Терминал занят\n", false, kTerminalNotReady, "before", {L"Терминал занят"}},
        {"journal_short=2\n", false, kJournalLinesMissing, "before",
         {L"Внимание! Ошибка обмена - выгружено штрихкодов меньше заявленного!"}},
        {"journal_short=2\n", true, kExchangeSuccess, "before4", {}},
        {"ready=1abc;Готов\n", false, kTerminalNotReady, "before", {L"Готов"}},
        {"journal_extra=100000\n", false, kJournalLinesMissing, "before",
         {L"Внимание! Ошибка обмена - выгружено штрихкодов больше заявленного!"}},
        {"count_reply=12abc\n", true, kTerminalNotAnswering, "before",
         {L"Ошибка обмена! Команда запроса кол-ва строк в журнале"}},
        {"count_reply=99999999999\n", false, kTerminalNotAnswering, "before",
         {L"Ошибка обмена! Команда запроса кол-ва строк в журнале"}},
    };
    for (const JournalScenario& test : cases) {
        SCOPED_TRACE(test.scenario);
        TempFolder own;
        TermSim terminal(own, test.scenario);
        ASSERT_TRUE(terminal.Listening());
        WriteFileBytes(terminal.StateFile(L"journal.txt"), StateText(kJournal));
        WriteFileBytes(files.journalPath, "before");
        // A recorder for each case, so that its texts are compared without those of the cases
        // before it.
        MessageBoxRecorder shown;
        CJournalExchange journal;
        journal.SetObserver(testing_support::ShownMessages());
        journal.SetPause([](unsigned long) {});

        EXPECT_EQ(
            journal.DownloadJournal(terminal.PortText(), files.journalPath, false, test.countOnly, FilterSet(), false),
            test.code);

        EXPECT_EQ(ReadFileBytes(files.journalPath), test.file);
        std::vector<std::wstring> texts;
        for (const auto& message : shown.Messages())
            texts.push_back(message.text);
        EXPECT_THAT(texts, ElementsAreArray(test.shown));
    }

    // This terminal has no journal. The file left by the loop is deleted first, so that the last
    // check proves that an empty journal creates no file.
    TermSim empty(folder);
    ASSERT_TRUE(empty.Listening());
    ::DeleteFileW(files.journalPath.c_str());
    CJournalExchange journal;
    journal.SetObserver(SilentObserver());
    journal.SetPause([](unsigned long) {});
    EXPECT_EQ(journal.DownloadJournal(empty.PortText(), files.journalPath, false, false, FilterSet(), true),
              kJournalEmpty);
    EXPECT_EQ(::GetFileAttributesW(files.journalPath.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(TransferLink, MaintenanceCommandsChangeTheTerminalsState)
{
    TermSim terminal(folder);
    ASSERT_TRUE(terminal.Listening());
    WriteFileBytes(terminal.StateFile(L"journal.txt"), StateText(kJournal));
    WriteFileBytes(terminal.StateFile(L"info.txt"), StateText({L"Смена 2", L"", L"конец"}));
    // The maintenance functions work through the exchange object they are handed; it serves here
    // only for its link and observer, with no directory selected.
    CDirectoryUpload exchange;
    exchange.SetObserver(testing_support::ShownMessages());

    EXPECT_EQ(ClearJournal(exchange, terminal.PortText()), kExchangeSuccess);
    EXPECT_EQ(ReadFileBytes(terminal.StateFile(L"journal.txt")), "");

    // Only the members set here may appear in selection.txt; the others keep their defaults and
    // must not be written.
    SelectionSet selection;
    selection.operation = {true, 5};
    selection.address = {true, 12};
    EXPECT_EQ(SetCurrentSelection(exchange, terminal.PortText(), selection), kExchangeSuccess);
    EXPECT_EQ(ReadFileBytes(terminal.StateFile(L"selection.txt")), "operation=5\naddress=12\n");

    WriteFileBytes(files.infoTablePath, "old\r\n");
    EXPECT_EQ(DownloadInfoTable(exchange, terminal.PortText(), files.infoTablePath), kExchangeSuccess);
    // The old content is replaced, and the empty line in the middle has to survive, since an empty
    // reply could easily be taken for the end of the table.
    EXPECT_EQ(ReadFileBytes(files.infoTablePath), FileBytes({L"Смена 2", L"", L"конец"}));
    EXPECT_THAT(MessageTexts(), IsEmpty());
}

TEST_F(TransferLink, CyrillicRecordsComeBackUnchanged)
{
    TermSim terminal(folder);
    ASSERT_TRUE(terminal.Listening());
    std::vector<std::wstring> wares;
    // The letters from А to я are contiguous, 64 in all, but Ё and ё lie outside that range and
    // are added below. The barcode ends in the letter's code: А is 1040 and gives 4601040. The
    // letter я is byte 255 in Windows-1251, a value easily mistaken for an end mark.
    for (wchar_t c = L'А'; c <= L'я'; ++c)
        wares.push_back(std::wstring(L"W") + c + L";Товар «" + c + L"» №1;460" + std::to_wstring(c));
    wares.push_back(L"Ё-1;Ёлка ёжик;4601");
    const std::string original = FileBytes(wares);
    WriteFileBytes(files.waresPath, original);
    WriteFileBytes(files.infoTablePath, original);
    CDirectoryUpload upload;
    upload.SetObserver(testing_support::ShownMessages());
    upload.Select(DirectoryKind::Wares);
    upload.Select(DirectoryKind::InfoTable);
    ASSERT_EQ(upload.UploadDirectories(terminal.PortText(), files), kExchangeSuccess);

    // The terminal scans what it was given: its journal holds the ware records.
    WriteFileBytes(terminal.StateFile(L"journal.txt"), ReadFileBytes(terminal.StateFile(L"wares.txt")));
    CJournalExchange journal;
    journal.SetObserver(testing_support::ShownMessages());
    journal.SetPause([](unsigned long) {});
    ASSERT_EQ(journal.DownloadJournal(terminal.PortText(), files.journalPath, false, false, FilterSet(), true),
              kExchangeSuccess);
    // Compares raw bytes with the file first written, so the whole way from Windows-1251 to UTF-8
    // and back must lose nothing.
    EXPECT_EQ(ReadFileBytes(files.journalPath), original);

    // The table comes back into a new file. Under the old path the comparison would pass on the
    // uploaded original even if nothing were written.
    files.infoTablePath = folder.File(L"info back.txt");
    ASSERT_EQ(DownloadInfoTable(journal, terminal.PortText(), files.infoTablePath), kExchangeSuccess);
    EXPECT_EQ(ReadFileBytes(files.infoTablePath), original);
}

}  // namespace
