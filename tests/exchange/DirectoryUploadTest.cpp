// The directory upload against the fake component.
#include "exchange/DirectoryUpload.h"
#include "exchange/ExchangeCodes.h"
#include "exchange/TelecomConnection.h"

#include "ExchangeTestSupport.h"
#include "ProgressRecorder.h"

#include <gmock/gmock.h>

#include <climits>

#include <thread>

namespace {

using exchange_tests::Cp1251;
using exchange_tests::ExchangeTest;
using testing_support::ProgressRecorder;
using testing_support::ReadFileBytes;
using testing_support::ScopedTelecomFactory;
using testing_support::WriteFileBytes;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// What one directory's upload is expected to do: where its file is, which command announces it,
// which codes its failures give and which texts the operator sees.
struct Row {
    DirectoryKind kind;
    // A pointer to member, so one row serves whatever ProjectFiles a test holds: files.*row.path
    // reads or replaces that directory's path.
    std::wstring ProjectFiles::*path;
    const wchar_t* command;
    // Returned when the file cannot be opened; the code in the next field is returned when it
    // opens but a line cannot be read.
    int openFailureCode;
    int readFailureCode;
    const wchar_t* notOpened;
    const wchar_t* commandNotTaken;
    const wchar_t* lineNotRead;
    const wchar_t* recordNotTaken;
};

// The order of the rows is the order in which the upload must send the directories, and tests pick
// rows by position (0 operations, 1 employees, 2 addresses, 4 wares), so rows must not be moved.
// The codes do not follow that order: documents have 25 and 35 but come before wares with 23 and
// 33, and the info table has 59 and 40.
const Row kRows[] = {
    {DirectoryKind::Operations, &ProjectFiles::operationsPath, L"111", 20, 30,
     L"Внимание! Не могу открыть справочник операций!\n", L"Ошибка обмена! Ошибка отправлении команды 111!",
     L"Внимание! Не могу прочитать строку из файла справочника операций!\n",
     L"Ошибка обмена! Ошибка в отправлении справочника операций!"},
    {DirectoryKind::Employees, &ProjectFiles::employeesPath, L"121", 21, 31,
     L"Внимание! Не могу открыть справочник сотрудников!\n", L"Ошибка обмена! Ошибка отправлении команды 121!",
     L"Внимание! Не могу прочитать строку из файла справочника сотрудников!\n",
     L"Ошибка обмена! Ошибка в отправлении справочника сотрудников!"},
    {DirectoryKind::Addresses, &ProjectFiles::addressesPath, L"131", 22, 32,
     L"Внимание! Не могу открыть справочник адресов!\n", L"Ошибка обмена! Ошибка отправлении команды 131!",
     L"Внимание! Не могу прочитать строку из файла справочника адресов!\n",
     L"Ошибка обмена! Ошибка в отправлении справочника адресов!"},
    {DirectoryKind::Documents, &ProjectFiles::documentsPath, L"141", 25, 35,
     L"Внимание! Не могу открыть справочник документов!\n", L"Ошибка обмена! Ошибка отправлении команды 141!",
     L"Внимание! Не могу прочитать строку из файла справочника документов!\n",
     L"Ошибка обмена! Ошибка в отправлении справочника документов!"},
    {DirectoryKind::Wares, &ProjectFiles::waresPath, L"151", 23, 33,
     L"Внимание! Не могу открыть справочник товаров (шапка)!\n", L"Ошибка обмена! Ошибка отправлении команды 151!",
     L"Внимание! Не могу прочитать строку из файла справочника товаров (шапка)!\n",
     L"Ошибка обмена! Ошибка в отправлении справочника товаров (шапка)!"},
    {DirectoryKind::WaresSN, &ProjectFiles::waresSnPath, L"161", 24, 34,
     L"Внимание! Не могу открыть справочник товаров (детали)!\n", L"Ошибка обмена! Ошибка отправлении команды 161!",
     L"Внимание! Не могу прочитать строку из файла справочника товаров (детали)!\n",
     L"Ошибка обмена! Ошибка в отправлении справочника товаров (детали)!"},
    {DirectoryKind::DocumentPlan, &ProjectFiles::documentPlanPath, L"171", 26, 36,
     L"Внимание! Не могу открыть справочник документов (детали)!\n",
     L"Ошибка обмена! Ошибка отправлении команды 171!",
     L"Внимание! Не могу прочитать строку из файла справочника документов (детали)!\n",
     L"Ошибка обмена! Ошибка в отправлении справочника документов (детали)!"},
    {DirectoryKind::InfoTable, &ProjectFiles::infoTablePath, L"1F1", 59, 40,
     L"Внимание! Не могу открыть справочник info!\n", L"Ошибка обмена! Ошибка отправлении команды 1F1!",
     L"Внимание! Не могу прочитать строку из файла справочника info!\n",
     L"Ошибка обмена! Ошибка в отправлении таблицы информация!"},
};

// The same text is expected for two outcomes with different codes: a Receive that fails, and a
// terminal that never confirms.
const wchar_t kSyncLost[] = L"Ошибка обмена! Ошибка синхронизации!";

// Runs an upload against the scripted component of the base fixture. Pauses are recorded instead
// of slept, and by default the terminal answers the closing command 003 with two empty replies and
// then SYNC. Tests that loop over cases build their own component and upload, so that calls and
// selections do not mix between cases.
class DirectoryUploadTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        upload.SetCaption(L"Dravlink");
        upload.SetObserver(testing_support::ShownMessages());
        // Only notes the length. With real pauses the timeout test would wait over three minutes:
        // 3736 polls of 50 ms each.
        upload.SetPause([this](unsigned long ms) { pauses.push_back(ms); });
        fake.RepliesAfter(L"SendCommand 003", {L"", L"", L"SYNC"});
    }

    void WriteDirectory(const Row& row, const std::string& bytes) { WriteFileBytes(files.*row.path, bytes); }

    // The calls of a successful upload around the directories' own calls.
    static std::vector<std::wstring> Frame(const std::wstring& port, const std::vector<std::wstring>& directories,
                                           int emptyPolls = 2)
    {
        // These five calls come before the first directory, which is why other tests cut the list
        // at begin() + 5 to see the directories alone.
        std::vector<std::wstring> calls = {L"OpenPort " + port, L"WaitReady 3000", L"SendCommand 303",
                                           L"SendData <time>", L"SendCommand 002"};
        calls.insert(calls.end(), directories.begin(), directories.end());
        calls.push_back(L"SendCommand 003");
        // One Receive for each empty reply and one more for the SYNC that ends the polling; the
        // default of 2 fits the script in SetUp and gives three.
        calls.insert(calls.end(), emptyPolls + 1, L"Receive");
        calls.push_back(L"SendCommand 004");
        calls.push_back(L"ClosePort");
        return calls;
    }

    CDirectoryUpload upload;
};

TEST_F(DirectoryUploadTest, WithNothingSelectedStillRunsTheFrameAndPassesUsbUnchanged)
{
    EXPECT_FALSE(upload.AnySelected());
    EXPECT_EQ(upload.UploadDirectories(L"USB", files), kExchangeSuccess);

    // Calls() puts <time> in place of the changing time stamp, so the list can be compared as a
    // whole; the raw call is checked separately below.
    EXPECT_THAT(Calls(), ElementsAreArray(Frame(L"USB", {})));
    EXPECT_TRUE(std::regex_match(fake.Calls()[3], std::wregex(L"SendData [0-9]{14}")));
    EXPECT_THAT(MessageTexts(), IsEmpty());
    // One pause of 50 for each of the three polls, then one of 500 after the synchronisation has
    // succeeded.
    EXPECT_THAT(pauses, ElementsAre(50, 50, 50, 500));
    EXPECT_TRUE(upload.DiagnosticText().empty());
    ExpectReleased();
}

// The upload runs between two readings of the clock, so its stamp must lie between them, both ends
// included.
TEST_F(DirectoryUploadTest, SendsTheStampOfTheLocalTime)
{
    SYSTEMTIME before;
    ::GetLocalTime(&before);
    ASSERT_EQ(upload.UploadDirectories(L"COM1", files), kExchangeSuccess);
    SYSTEMTIME after;
    ::GetLocalTime(&after);

    // Call 3 is the SendData of the frame that follows command 303; only the digits after the
    // call's name are kept.
    const std::wstring stamp = fake.Calls()[3].substr(std::wstring(L"SendData ").size());
    // Fourteen digits and the terminating NUL.
    wchar_t low[15], high[15];
    // The precisions pad with zeros, so March becomes 03 and all parts have a fixed width. Because
    // of that, comparing the strings below orders them by time.
    swprintf(low, 15, L"%4.4d%2.2d%2.2d%2.2d%2.2d%2.2d", before.wYear, before.wMonth, before.wDay, before.wHour,
             before.wMinute, before.wSecond);
    swprintf(high, 15, L"%4.4d%2.2d%2.2d%2.2d%2.2d%2.2d", after.wYear, after.wMonth, after.wDay, after.wHour,
             after.wMinute, after.wSecond);
    EXPECT_GE(stamp, std::wstring(low));
    EXPECT_LE(stamp, std::wstring(high));
}

TEST_F(DirectoryUploadTest, SendsEverySelectedDirectoryInTableOrderAndClearsItsFlag)
{
    std::vector<std::wstring> expected;
    for (const Row& row : kRows) {
        // Narrows the three characters of the command, which are plain ASCII. Command 111 thus
        // gives a file with the single record "rec111", so each record shows which directory it
        // came from.
        WriteDirectory(row, "rec" + std::string(row.command, row.command + 3) + "\r\n");
        expected.push_back(std::wstring(L"SendCommand ") + row.command);
        expected.push_back(L"SendData rec" + std::wstring(row.command));
        expected.push_back(L"EndData");
    }
    // Selected in reverse: the order of sending is the table's.
    for (auto row = std::rbegin(kRows); row != std::rend(kRows); ++row)
        upload.Select(row->kind);

    EXPECT_EQ(upload.UploadDirectories(L"COM1", files), kExchangeSuccess);

    EXPECT_THAT(Calls(), ElementsAreArray(Frame(L"COM1", expected)));
    // A directory that was sent loses its selection, so a second upload with the same object would
    // not send it again.
    EXPECT_FALSE(upload.AnySelected());
}

// File contents and the SendData strings they must produce between the directory's command and its
// EndData.
struct LinesCase {
    const char* name;
    std::string file;
    std::vector<std::wstring> dataStrings;
};

TEST_F(DirectoryUploadTest, SendsEachNonEmptyLineAsOneRecordInChunksOfTwoHundred)
{
    const std::string line1500(1500, 'x');
    const std::wstring w200(200, L'a');
    // A record is sent in pieces of 200 characters, and a piece shorter than that ends it; a
    // length that is an exact multiple therefore needs an empty string at the end. The 1500-byte
    // line is first cut at 1023 bytes: 1023 is five times 200 and 23, and the remaining 477 are
    // twice 200 and 77.
    const LinesCase cases[] = {
        {"empty file", "", {}},
        {"blank lines are skipped", "\n\r\n\n", {}},
        {"CR LF and LF endings", "a;1\r\nb;2\n", {L"a;1", L"b;2"}},
        {"last line without a line feed", "a\nlast", {L"a", L"last"}},
        {"blank line in the middle", "a\n\nb\n", {L"a", L"b"}},
        {"a lone CR stays in the record", "a\rb\n", {L"a\rb"}},
        {"199 characters", std::string(199, 'a') + "\n", {std::wstring(199, L'a')}},
        {"200 characters and an empty string", std::string(200, 'a') + "\n", {w200, L""}},
        {"201 characters", std::string(200, 'a') + "b\n", {w200, L"b"}},
        {"400 characters", std::string(400, 'a') + "\n", {w200, w200, L""}},
        {"1500 bytes arrive as two records of 1023 bytes and the rest",
         line1500 + "\n",
         {std::wstring(200, L'x'), std::wstring(200, L'x'), std::wstring(200, L'x'), std::wstring(200, L'x'),
          std::wstring(200, L'x'), std::wstring(23, L'x'), std::wstring(200, L'x'), std::wstring(200, L'x'),
          std::wstring(77, L'x')}},
        {"Cyrillic in the ANSI code page", Cp1251(L"5;3;Отгрузка;1;2900\r\n"), {L"5;3;Отгрузка;1;2900"}},
    };
    for (const LinesCase& test : cases) {
        SCOPED_TRACE(test.name);
        testing_support::FakeTelecom terminal;
        // A single reply, so after the directory exactly four calls follow: command 003, one
        // Receive, command 004 and ClosePort. The slice below relies on that number.
        terminal.RepliesAfter(L"SendCommand 003", {L"SYNC"});
        ScopedTelecomFactory use(terminal);
        // Row 4 is the wares row, the same directory that is selected below.
        WriteDirectory(kRows[4], test.file);
        CDirectoryUpload one;
        one.SetObserver(testing_support::ShownMessages());
        one.SetPause([](unsigned long) {});
        one.Select(DirectoryKind::Wares);

        EXPECT_EQ(one.UploadDirectories(L"COM1", files), kExchangeSuccess);

        std::vector<std::wstring> expected = {L"SendCommand 151"};
        for (const std::wstring& data : test.dataStrings)
            expected.push_back(L"SendData " + data);
        expected.push_back(L"EndData");
        const std::vector<std::wstring> calls = exchange_tests::CallsWithTime(terminal.Calls());
        ASSERT_GT(calls.size(), 7u);
        // Drops the five opening calls and the four closing ones, leaving the directory's command,
        // its data and EndData.
        EXPECT_THAT(std::vector<std::wstring>(calls.begin() + 5, calls.end() - 4), ElementsAreArray(expected));
    }
}

// Each row in turn loses its file while all directories are selected. Those before it must have
// been sent completely, and those after it must not be touched. The failing directory's own
// command does not appear among the calls, so the file has to be opened before the command is
// sent.
TEST_F(DirectoryUploadTest, FileThatCannotBeOpenedSendsRolAndGivesItsRowsCode)
{
    for (size_t failing = 0; failing < std::size(kRows); ++failing) {
        const Row& row = kRows[failing];
        SCOPED_TRACE(::testing::PrintToString(std::wstring(row.command)));
        testing_support::FakeTelecom terminal;
        ScopedTelecomFactory use(terminal);
        testing_support::MessageBoxRecorder shown;
        // No pause is set, because the upload ends before the polling, where the pauses are.
        CDirectoryUpload one;
        one.SetObserver(testing_support::ShownMessages());
        one.SetCaption(L"Dravlink");
        std::vector<std::wstring> expected = {L"OpenPort COM1", L"WaitReady 3000", L"SendCommand 303",
                                              L"SendData <time>", L"SendCommand 002"};
        for (size_t i = 0; i < std::size(kRows); ++i) {
            one.Select(kRows[i].kind);
            if (i < failing) {
                WriteDirectory(kRows[i], "r\n");
                expected.insert(expected.end(),
                                {std::wstring(L"SendCommand ") + kRows[i].command, L"SendData r", L"EndData"});
            } else {
                WriteDirectory(kRows[i], "later\n");
            }
        }
        ::DeleteFileW((files.*row.path).c_str());
        // The loop above has written a file for the failing row as well, so it must be deleted
        // after the loop. ROL then takes the place of command 003: the terminal is told to drop
        // what it has received, including the directories that were sent in full.
        expected.insert(expected.end(), {L"SendCommand ROL", L"ClosePort"});

        EXPECT_EQ(one.UploadDirectories(L"COM1", files), row.openFailureCode);

        EXPECT_THAT(exchange_tests::CallsWithTime(terminal.Calls()), ElementsAreArray(expected));
        ASSERT_EQ(shown.Messages().size(), 1u);
        EXPECT_EQ(shown.Messages()[0].text, row.notOpened);
        EXPECT_EQ(shown.Messages()[0].caption, L"Dravlink");
        EXPECT_EQ(shown.Messages()[0].flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
        // A count of one means that the upload has given back the references it took, also on this
        // early way out.
        EXPECT_EQ(terminal.References(), 1u);
    }
}

// Two refusals with the same code but different endings. If the directory's command is not taken,
// ROL still goes out; if a record is not taken, the port is closed without it.
TEST_F(DirectoryUploadTest, CommandNotTakenSendsRolAndRecordNotTakenDoesNot)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(row.command)));
        WriteDirectory(row, "first\nsecond\n");
        for (const bool commandFails : {true, false}) {
            testing_support::FakeTelecom terminal;
            // A result of 0 means that the call was not taken. Only the second record is refused
            // in the other case, so the first must still appear among the calls.
            if (commandFails)
                terminal.SetResult(std::wstring(L"SendCommand ") + row.command, 0);
            else
                terminal.SetResult(L"SendData second", 0);
            ScopedTelecomFactory use(terminal);
            testing_support::MessageBoxRecorder shown;
            CDirectoryUpload one;
            one.SetObserver(testing_support::ShownMessages());
            one.Select(row.kind);

            EXPECT_EQ(one.UploadDirectories(L"COM1", files), kTerminalNotAnswering);

            const std::vector<std::wstring> calls = exchange_tests::CallsWithTime(terminal.Calls());
            // Skips the opening calls of the frame; the rest runs to the end of the list, since
            // neither case reaches the synchronisation.
            const std::vector<std::wstring> tail(calls.begin() + 5, calls.end());
            const std::wstring command = std::wstring(L"SendCommand ") + row.command;
            if (commandFails) {
                EXPECT_THAT(tail, ElementsAre(command, L"SendCommand ROL", L"ClosePort"));
                EXPECT_EQ(shown.Messages().size(), 1u);
                EXPECT_EQ(shown.Messages().at(0).text, row.commandNotTaken);
            } else {
                EXPECT_THAT(tail, ElementsAre(command, L"SendData first", L"SendData second", L"ClosePort"));
                EXPECT_EQ(shown.Messages().size(), 1u);
                EXPECT_EQ(shown.Messages().at(0).text, row.recordNotTaken);
            }
        }
    }
}

TEST_F(DirectoryUploadTest, ChunkNotTakenStopsTheRecord)
{
    WriteDirectory(kRows[0], std::string(450, 'z') + "\nnext\n");
    // The last argument picks the second matching call. Of 450 characters the first 200 are taken
    // and the next 200 refused, so neither the remaining 50 nor the record "next" may follow.
    fake.SetResult(L"SendData " + std::wstring(200, L'z'), 0, 2);
    upload.Select(DirectoryKind::Operations);

    EXPECT_EQ(upload.UploadDirectories(L"COM1", files), kTerminalNotAnswering);

    const std::vector<std::wstring> calls = Calls();
    EXPECT_THAT(std::vector<std::wstring>(calls.begin() + 5, calls.end()),
                ElementsAre(L"SendCommand 111", L"SendData " + std::wstring(200, L'z'),
                            L"SendData " + std::wstring(200, L'z'), L"ClosePort"));
}

TEST_F(DirectoryUploadTest, EndOfBlockNotTakenIsIgnored)
{
    WriteDirectory(kRows[2], "a\n");
    // EndData is the one directory call whose refusal changes nothing: the upload goes on to the
    // synchronisation and returns success without a message.
    fake.SetResult(L"EndData", 0);
    upload.Select(DirectoryKind::Addresses);

    EXPECT_EQ(upload.UploadDirectories(L"COM1", files), kExchangeSuccess);
    EXPECT_THAT(MessageTexts(), IsEmpty());
}

// A directory "file" that fails while it is read: a named pipe whose server hands out
// one line and then disconnects.
class BrokenPipeFile {
public:
    // The process id and a counter keep the name unique, also when test processes run side by
    // side. The pipe allows one instance and is written only by the server. It is created before
    // the thread starts, so the upload can open the name as soon as the constructor returns.
    BrokenPipeFile()
        : m_name(L"\\\\.\\pipe\\dravlink-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                 std::to_wstring(++s_count)),
          m_pipe(::CreateNamedPipeW(m_name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096,
                                    0, nullptr))
    {
        // A client may connect between creating the pipe and waiting on it; ConnectNamedPipe then
        // fails with ERROR_PIPE_CONNECTED, which counts as connected here.
        m_server = std::thread([this] {
            if (!::ConnectNamedPipe(m_pipe, nullptr) && ::GetLastError() != ERROR_PIPE_CONNECTED)
                return;
            // The flush waits until the client has read the line, because disconnecting discards
            // unread data. After the disconnect the client's next read fails with an error instead
            // of reporting the end of a file.
            DWORD written = 0;
            ::WriteFile(m_pipe, "first;line\n", 11, &written, nullptr);
            ::FlushFileBuffers(m_pipe);
            ::DisconnectNamedPipe(m_pipe);
        });
    }
    // Connecting once ends a ConnectNamedPipe that is still waiting, for example when a test never
    // opened the name; without it the join would hang. If the server has already finished, the
    // open simply fails. The thread uses the pipe handle, so it is joined before the handle is
    // closed.
    ~BrokenPipeFile()
    {
        // A server still waiting for its client is let go.
        const HANDLE client = ::CreateFileW(m_name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (client != INVALID_HANDLE_VALUE)
            ::CloseHandle(client);
        m_server.join();
        ::CloseHandle(m_pipe);
    }
    const std::wstring& Name() const { return m_name; }

private:
    static inline int s_count = 0;
    // Must stay declared before m_pipe: members are initialised in this order, and the pipe is
    // created from the name.
    std::wstring m_name;
    HANDLE m_pipe;
    std::thread m_server;
};

TEST_F(DirectoryUploadTest, LineThatCannotBeReadSendsRolAndGivesItsRowsReadCode)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(row.command)));
        BrokenPipeFile file;
        // From here on the directory's path names the pipe, which the upload opens like an
        // ordinary file.
        files.*row.path = file.Name();
        testing_support::FakeTelecom terminal;
        ScopedTelecomFactory use(terminal);
        testing_support::MessageBoxRecorder shown;
        CDirectoryUpload one;
        one.SetObserver(testing_support::ShownMessages());
        one.Select(row.kind);

        // The pipe opens, so the directory's command is sent before the failure. That is the
        // difference from a file that cannot be opened, where ROL goes out without it.
        EXPECT_EQ(one.UploadDirectories(L"COM1", files), row.readFailureCode);

        const std::vector<std::wstring> calls = exchange_tests::CallsWithTime(terminal.Calls());
        ASSERT_GT(calls.size(), 5u);
        const std::vector<std::wstring> tail(calls.begin() + 5, calls.end());
        const std::wstring command = std::wstring(L"SendCommand ") + row.command;
        // The line that came before the failure may have been read and sent.
        if (tail.size() == 4) {
            EXPECT_THAT(tail, ElementsAre(command, L"SendData first;line", L"SendCommand ROL", L"ClosePort"));
        } else {
            EXPECT_THAT(tail, ElementsAre(command, L"SendCommand ROL", L"ClosePort"));
        }
        ASSERT_EQ(shown.Messages().size(), 1u);
        EXPECT_EQ(shown.Messages()[0].text, row.lineNotRead);
    }
}

// One step of the frame, made to fail. The name may be just the beginning of a call: "SendData"
// also stands for the one that carries the time.
struct StepFailure {
    const wchar_t* failingCall;
    int code;
    const wchar_t* message;  // nullptr: none
    std::vector<std::wstring> calls;
};

TEST_F(DirectoryUploadTest, EachFrameStepThatFailsEndsWithItsCodeAndMessage)
{
    const std::vector<std::wstring> open = {L"OpenPort COM7", L"WaitReady 3000"};
    // Puts the two opening calls before the given ones. The list is taken by value, so the
    // insertion changes only the copy.
    const auto with = [&open](std::vector<std::wstring> rest) {
        rest.insert(rest.begin(), open.begin(), open.end());
        return rest;
    };
    // Until the terminal has answered WaitReady there is no ClosePort in the calls; from command
    // 303 on, the list ends with it. No directory is selected, so ROL does not appear. A refused
    // 004 still counts as success, since the terminal has already confirmed with SYNC.
    const StepFailure cases[] = {
        {L"OpenPort", kPortNotOpened, L"Ошибка! Не могу открыть порт COM7!", {L"OpenPort COM7"}},
        {L"WaitReady", kTerminalNotAnswering, L"Ошибка! Терминал не отвечает! (порт COM7)", open},
        {L"SendCommand 303", kTerminalNotAnswering, L"Ошибка обмена! Терминал не отвечает!",
         with({L"SendCommand 303", L"ClosePort"})},
        {L"SendData", kTerminalNotAnswering, L"Ошибка обмена! Терминал не отвечает на команду 303(2)!",
         with({L"SendCommand 303", L"SendData <time>", L"ClosePort"})},
        {L"SendCommand 002", kTerminalNotAnswering, L"Ошибка обмена! Терминал не отвечает!",
         with({L"SendCommand 303", L"SendData <time>", L"SendCommand 002", L"ClosePort"})},
        {L"SendCommand 003", kTerminalNotAnswering, L"Ошибка обмена! Ошибка отправлении команды 003!",
         with({L"SendCommand 303", L"SendData <time>", L"SendCommand 002", L"SendCommand 003", L"ClosePort"})},
        {L"Receive", kTerminalNotAnswering, kSyncLost,
         with({L"SendCommand 303", L"SendData <time>", L"SendCommand 002", L"SendCommand 003", L"Receive",
               L"ClosePort"})},
        {L"SendCommand 004", kExchangeSuccess, nullptr,
         with({L"SendCommand 303", L"SendData <time>", L"SendCommand 002", L"SendCommand 003", L"Receive",
               L"SendCommand 004", L"ClosePort"})},
    };
    // The second round repeats the cases with a silent observer: calls and codes must stay the
    // same and only the message disappears.
    for (const bool quiet : {false, true}) {
        for (const StepFailure& test : cases) {
            SCOPED_TRACE(::testing::PrintToString(std::wstring(test.failingCall)) + (quiet ? " quiet" : ""));
            testing_support::FakeTelecom terminal;
            terminal.SetResult(test.failingCall, 0);
            terminal.RepliesAfter(L"SendCommand 003", {L"SYNC"});
            ScopedTelecomFactory use(terminal);
            testing_support::MessageBoxRecorder shown;
            CDirectoryUpload one;
            one.SetObserver(testing_support::ShownMessages());
            if (quiet)
                one.SetObserver(SilentObserver());
            one.SetPause([](unsigned long) {});

            EXPECT_EQ(one.UploadDirectories(L"COM7", files), test.code);

            EXPECT_THAT(exchange_tests::CallsWithTime(terminal.Calls()), ElementsAreArray(test.calls));
            if (test.message && !quiet) {
                ASSERT_EQ(shown.Messages().size(), 1u);
                EXPECT_EQ(shown.Messages()[0].text, test.message);
                EXPECT_EQ(shown.Messages()[0].flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
            } else {
                EXPECT_THAT(shown.Messages(), IsEmpty());
            }
            EXPECT_EQ(terminal.References(), 1u);
        }
    }
}

TEST_F(DirectoryUploadTest, ComponentThatCannotBeFoundOrCreatedGivesOneOrTwo)
{
    for (const int failure : {kComponentNotRegistered, kComponentNotCreated}) {
        // This factory hands out a failure code instead of a component, so the upload must end
        // before any call to the port and return that code unchanged.
        ScopedTelecomFactory missing(failure);
        testing_support::MessageBoxRecorder shown;
        CDirectoryUpload one;
        one.SetObserver(testing_support::ShownMessages());
        EXPECT_EQ(one.UploadDirectories(L"COM1", files), failure);
        ASSERT_EQ(shown.Messages().size(), 1u);
        EXPECT_EQ(shown.Messages()[0].text, failure == kComponentNotRegistered
                                                ? L"Ошибка! Не могу найти компоненту Telecom"
                                                : L"Ошибка! Не могу создать Telecom обьект!");
    }
}

// What the terminal answers to the polls and what the upload must make of it. The field warned
// tells whether the operator sees the terminal's own text.
struct SyncCase {
    std::vector<std::wstring> replies;
    int code;
    std::wstring diagnosticText;
    bool warned;
};

TEST_F(DirectoryUploadTest, SynchronisationReplyDecidesTheResult)
{
    // A refusal is ERR with a number, and the result is 200 plus that number: ERR;3 gives 203.
    // Semicolons, CR and LF all separate fields and empty fields are skipped, so ";;ERR;;\r\n7"
    // gives 207. SYNC must be the whole reply in capitals; with a line end it is unknown and gives
    // 110 without a message. 2147483447 is the largest number that still fits, as adding 200 gives
    // INT_MAX; larger ones stay at INT_MAX instead of overflowing.
    const SyncCase cases[] = {
        {{L"", L"", L"", L"SYNC"}, kExchangeSuccess, L"", false},
        {{L"ERR;3;Нет данных"}, 203, L"Нет данных", true},
        {{L"", L"ERR;0;Неверная запись"}, 200, L"Неверная запись", true},
        {{L"ERR"}, 110, L"", false},
        {{L"SYNC\r\n"}, 110, L"", false},
        {{L"sync"}, 110, L"", false},
        {{L";;\r\n"}, 110, L"", false},
        {{L";;ERR;;\r\n7"}, 207, L"", true},
        {{L"ERR\r\n12\r\nТекст;лишнее"}, 212, L"Текст", true},
        // A code that is not a non-negative decimal number is no refusal code at all.
        {{L"ERR;x;text"}, 110, L"", false},
        {{L"ERR;-200;Справочник не принят"}, 110, L"", false},
        {{L"ERR;-3;minus"}, 110, L"", false},
        {{L"ERR;+4;plus"}, 110, L"", false},
        {{L"ERR;4abc;tail"}, 110, L"", false},
        {{L"ERR; 4;space"}, 110, L"", false},
        {{L"ERR;0004;zeros"}, 204, L"zeros", true},
        {{L"ERR;2147483447;largest"}, INT_MAX, L"largest", true},
        {{L"ERR;99999999999999999999;huge"}, INT_MAX, L"huge", true},
    };
    for (const SyncCase& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(test.replies.back()));
        testing_support::FakeTelecom terminal;
        terminal.RepliesAfter(L"SendCommand 003", test.replies);
        ScopedTelecomFactory use(terminal);
        testing_support::MessageBoxRecorder shown;
        CDirectoryUpload one;
        one.SetObserver(testing_support::ShownMessages());
        one.SetCaption(L"Dravlink");
        one.SetPause([](unsigned long) {});

        EXPECT_EQ(one.UploadDirectories(L"COM1", files), test.code);

        EXPECT_EQ(one.DiagnosticText(), test.diagnosticText);
        const std::vector<std::wstring>& calls = terminal.Calls();
        // Polling goes on over empty replies and stops at the first one with text, so as many
        // replies are fetched as the case lists.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), L"Receive"), static_cast<std::ptrdiff_t>(test.replies.size()));
        // Command 004 is sent only after a confirmation; a refusal or an unknown reply goes
        // straight to ClosePort.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), L"SendCommand 004"), test.code == 0 ? 1 : 0);
        EXPECT_EQ(calls.back(), L"ClosePort");
        if (test.warned) {
            ASSERT_EQ(shown.Messages().size(), 1u);
            EXPECT_EQ(shown.Messages()[0].text, test.diagnosticText + L"\nЗагрузка справочников отменена!");
            EXPECT_EQ(shown.Messages()[0].flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
        } else {
            EXPECT_THAT(shown.Messages(), IsEmpty());
        }
    }
}

TEST_F(DirectoryUploadTest, TerminalThatNeverConfirmsGivesFiveAfterThirtySevenCyclesOfPolls)
{
    ProgressRecorder progress;
    upload.SetObserver(progress);
    // Replaces the script from SetUp with no replies at all, so no poll ever gets a text.
    fake.RepliesAfter(L"SendCommand 003", {});

    EXPECT_EQ(upload.UploadDirectories(L"COM1", files), kSynchronisationTimedOut);

    const std::vector<std::wstring>& calls = fake.Calls();
    // The bar is filled 37 times with 101 steps, which makes 3737 steps but one poll fewer, 3736.
    // A change of either number in the upload shows up here and in the step count below.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), L"Receive"), 3736);
    EXPECT_EQ(calls.back(), L"ClosePort");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), L"SendCommand 004"), 0);
    // Only the pauses of the polls: the one of 500 belongs to a successful synchronisation.
    EXPECT_EQ(pauses, std::vector<unsigned long>(3736, 50));
    EXPECT_THAT(MessageTexts(), ElementsAre(kSyncLost));

    const std::vector<std::wstring>& shown = progress.Messages();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), L"current 100"), 37);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), L"current step"), 37 * 101);
}

TEST_F(DirectoryUploadTest, ReportsProgressToItsWindowOnlyWhileShowingMessages)
{
    WriteDirectory(kRows[1], "one\n\ntwo\n");
    ProgressRecorder progress;
    upload.SetObserver(progress);
    upload.Select(DirectoryKind::Employees);
    // One empty reply and then SYNC, hence two polls and two steps of the synchronisation bar
    // below.
    fake.RepliesAfter(L"SendCommand 003", {L"", L"SYNC"});

    ASSERT_EQ(upload.UploadDirectories(L"COM1", files), kExchangeSuccess);

    EXPECT_THAT(progress.Messages(),
                ElementsAre(L"overall step", L"stage Справочник сотрудников",
                            L"current 2",                      // the records, the empty line not
                            L"current step", L"current step",  // one step a record
                            L"overall 1", L"overall step", L"stage Синхронизация", L"current 100",
                            L"current step", L"current step",  // two polls
                            L"current 1", L"current step"));
    EXPECT_THAT(pauses, ElementsAre(50, 50, 500));

    // Nobody watching: the same bar and no closing one, and the pause that only lets a
    // window show its last step is spared; the same code.
    struct Unwatched : testing_support::ProgressRecorder {
        // The recorder still notes whatever it is told; only the answer to whether anyone is
        // watching changes.
        bool Watching() const override { return false; }
    } unwatched;
    testing_support::FakeTelecom terminal;
    terminal.RepliesAfter(L"SendCommand 003", {L"", L"SYNC"});
    ScopedTelecomFactory use(terminal);
    // Both uploads write to the same list, so the pauses of the first one are removed before the
    // second.
    pauses.clear();
    CDirectoryUpload quiet;
    quiet.SetObserver(unwatched);
    quiet.SetPause([this](unsigned long ms) { pauses.push_back(ms); });
    quiet.Select(DirectoryKind::Employees);

    EXPECT_EQ(quiet.UploadDirectories(L"COM1", files), kExchangeSuccess);
    EXPECT_THAT(unwatched.Messages(),
                ElementsAre(L"overall step", L"stage Справочник сотрудников", L"current 2",
                            L"current step", L"current step",  // the records "one" and "two"
                            L"overall 1", L"overall step", L"stage Синхронизация", L"current 100",
                            L"current step", L"current step"));  // two polls
    EXPECT_THAT(pauses, ElementsAre(50, 50));
}

// The observer from SetUp shows messages but no progress bar, and the closing pause of 500 is
// still made. What spares that pause is an observer that is not watching, not the lack of a
// progress window.
TEST_F(DirectoryUploadTest, WithoutProgressWindowItStillPausesAfterTheSynchronisation)
{
    fake.RepliesAfter(L"SendCommand 003", {L"SYNC"});
    EXPECT_EQ(upload.UploadDirectories(L"COM1", files), kExchangeSuccess);
    EXPECT_THAT(pauses, ElementsAre(50, 500));
}

// Piece length, text and the strings it must be sent as.
struct ChunkCase {
    size_t length;
    std::wstring text;
    std::vector<std::wstring> strings;
};

TEST_F(DirectoryUploadTest, SendInChunksEndsATextOfAnExactMultipleWithAnEmptyString)
{
    // The last string is always shorter than the piece length, so the receiver can tell where a
    // text ends. "abcd" ends with "d", "abc" needs an empty string after it, and an empty text is
    // sent as one empty string.
    const ChunkCase cases[] = {
        {3, L"", {L""}},
        {3, L"ab", {L"ab"}},
        {3, L"abc", {L"abc", L""}},
        {3, L"abcd", {L"abc", L"d"}},
        {3, L"abcdef", {L"abc", L"def", L""}},
    };
    for (const ChunkCase& test : cases) {
        testing_support::FakeTelecom terminal;
        ScopedTelecomFactory use(terminal);
        ProgressRecorder progress;
        CDirectoryUpload one;
        one.SetObserver(progress);
        // Declared after the component and the factory, so it is destroyed first, while both still
        // exist.
        CTelecomConnection link;
        ASSERT_EQ(link.Open(one, L"COM1", ConnectionKind::Upload), kExchangeSuccess);

        // The last argument asks for a progress step. Both calls send the same strings, which is
        // why the expected list is built twice, but only this one moves the bar, and by a single
        // step however many pieces there are.
        EXPECT_EQ(one.SendInChunks(test.length, test.text, link, true), kExchangeSuccess);
        EXPECT_EQ(one.SendInChunks(test.length, test.text, link, false), kExchangeSuccess);

        std::vector<std::wstring> expected;
        for (int twice = 0; twice < 2; ++twice) {
            for (const std::wstring& piece : test.strings)
                expected.push_back(L"SendData " + piece);
        }
        // The first two calls, OpenPort and WaitReady, come from opening the link and not from the
        // sending.
        EXPECT_THAT(std::vector<std::wstring>(terminal.Calls().begin() + 2, terminal.Calls().end()),
                    ElementsAreArray(expected));
        EXPECT_THAT(progress.Messages(), ElementsAre(L"current step")) << "one step, only with the step flag";
    }

    testing_support::FakeTelecom refusing;
    // Refuses the second piece: "bb" is tried, and "cc" must not follow it.
    refusing.SetResult(L"SendData", 0, 2);
    ScopedTelecomFactory use(refusing);
    CDirectoryUpload one;
    one.SetObserver(testing_support::ShownMessages());
    CTelecomConnection link;
    ASSERT_EQ(link.Open(one, L"COM1", ConnectionKind::Upload), kExchangeSuccess);
    EXPECT_EQ(one.SendInChunks(2, L"aabbcc", link, false), kTerminalNotAnswering);
    EXPECT_THAT(std::vector<std::wstring>(refusing.Calls().begin() + 2, refusing.Calls().end()),
                ElementsAre(L"SendData aa", L"SendData bb"));
}

}  // namespace

// Asks the exchange to stop once it has heard this many steps of the current bar.
class StopAfterSteps : public testing_support::ProgressRecorder {
public:
    explicit StopAfterSteps(int steps) : m_steps(steps) {}
    // Counts first and then lets the base class record the step as usual.
    void CurrentStep() override
    {
        ++m_heard;
        ProgressRecorder::CurrentStep();
    }
    // Keeps text and flags apart instead of passing them on to the base class, so a test can check
    // both.
    void Message(const std::wstring& text, const std::wstring&, unsigned flags) override
    {
        texts.push_back(text);
        // The parameter hides the member of the same name, hence the this.
        this->flags.push_back(flags);
    }
    // The count is never reset, so once the limit is reached the request stays on for the rest of
    // the upload.
    bool StopRequested() const override { return m_heard >= m_steps; }

    std::vector<std::wstring> texts;
    std::vector<unsigned> flags;

private:
    int m_steps;
    int m_heard = 0;
};

TEST_F(DirectoryUploadTest, StopBetweenRecordsDropsTheDirectoryAndTheTerminalTakesNothingOver)
{
    // Of three records two are sent, then the request is noticed before the third. EndData is not
    // sent, the selected wares directory is not begun, and ROL makes the terminal drop what it
    // has, so command 003 does not follow either.
    WriteDirectory(kRows[0], "r1\r\nr2\r\nr3\r\n");
    WriteDirectory(kRows[4], "w1\r\n");
    upload.Select(kRows[0].kind);
    upload.Select(kRows[4].kind);
    // One step a record: stop after the second record.
    StopAfterSteps stopper(2);
    upload.SetObserver(stopper);

    EXPECT_EQ(upload.UploadDirectories(L"COM1", files), kStoppedByOperator);

    EXPECT_THAT(Calls(), ElementsAre(L"OpenPort COM1", L"WaitReady 3000", L"SendCommand 303", L"SendData <time>",
                                     L"SendCommand 002", L"SendCommand 111", L"SendData r1", L"SendData r2",
                                     L"SendCommand ROL", L"ClosePort"));
    EXPECT_THAT(stopper.texts, ElementsAre(L"Обмен остановлен оператором!"));
    EXPECT_THAT(stopper.flags, ElementsAre(MB_OK | MB_ICONWARNING));
    ExpectReleased();
}

TEST_F(DirectoryUploadTest, StopCodeDiffersFromEveryOtherResultCode)
{
    // Callers tell a stop by the operator from a failure only by the code, so it must not match
    // the code of any row here.
    for (const Row& row : kRows) {
        EXPECT_NE(row.openFailureCode, kStoppedByOperator);
        EXPECT_NE(row.readFailureCode, kStoppedByOperator);
    }
    for (const int code : {0, 1, 2, 3, 4, 5, 10, 11, 12, 50, 55, 57, 100, 105, 110, 150})
        EXPECT_NE(code, kStoppedByOperator);
    // Refusals are the base plus a number that is not negative, so any code below the base cannot
    // be mistaken for one.
    EXPECT_LT(kStoppedByOperator, kTerminalRefusalBase);
}
