// The exchange log: its lines, its file in Windows-1251, many writers at once in several
// processes and threads, a full disk and the reader of the last lines.
#include "exchange/ExchangeLog.h"

#include "FullDisk.h"
#include "Programs.h"
#include "TempFolder.h"
#include "util/CodePage.h"

#include <gmock/gmock.h>

#include <map>
#include <memory>
#include <thread>

namespace {

using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::WriteFileBytes;

// Exercises the log on three levels: ExchangeLogLine as pure formatting, AppendToExchangeLog by
// the bytes it leaves on disk, and ReadExchangeLog by the fields it returns. The append tests read
// the file raw, so header, encoding and line ends are checked without help from the reader. Data
// folders are passed with a trailing backslash, because the log's file name is joined straight
// onto them. The test of many writers also starts exchange_log_writer.exe, which must lie beside
// the test program. Times that appear in expected text come from At, which keeps the results
// independent of the clock.
SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
{
    SYSTEMTIME time = {};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    return time;
}

// One entry and the line it must give. The time is not a member because the loop sets the same one
// for all cases.
struct LineCase {
    ExchangeSource source;
    ExchangeKind kind;
    const wchar_t* port;
    const wchar_t* deviceId;
    long long records;
    int code;
    const wchar_t* text;
    // Printed with one decimal, rounded from the stored binary value: 12.35 is held slightly below
    // itself and gives 12.3, while 8.05 is held slightly above and gives 8.1.
    double seconds;
    const wchar_t* line;
};

TEST(ExchangeLogLine, EverySourceAndKindWithItsFields)
{
    // An empty deviceId still leaves its place, seen as ";;", so the columns after it do not
    // shift. In the last case the pair \r\n turns into one space, not two.
    const LineCase cases[] = {
        {ExchangeSource::Window, ExchangeKind::Identification, L"COM3", L"DEV-7", 0, 0, L"Нет ошибок", 0.44,
         L"2027-01-03 09:05:07;окно;COM3;DEV-7;идентификация;0;0;Нет ошибок;0.4"},
        {ExchangeSource::Fleet, ExchangeKind::Directories, L"tcp:127.0.0.1:5001", L"", 20000, 0, L"Нет ошибок",
         12.35, L"2027-01-03 09:05:07;терминалы;tcp:127.0.0.1:5001;;справочники;20000;0;Нет ошибок;12.3"},
        {ExchangeSource::Automatic, ExchangeKind::Journal, L"COM4", L"A1", 17, 12, L"Ошибка обмена", 3,
         L"2027-01-03 09:05:07;автообмен;COM4;A1;журнал;17;12;Ошибка обмена;3.0"},
        {ExchangeSource::CommandLine, ExchangeKind::LineCount, L"USB", L"", 0, 4, L"x", 61.96,
         L"2027-01-03 09:05:07;командная строка;USB;;количество строк;0;4;x;62.0"},
        {ExchangeSource::CommandLine, ExchangeKind::ClearJournal, L"COM1", L"", 0, 0, L"ok", 0,
         L"2027-01-03 09:05:07;командная строка;COM1;;очистка журнала;0;0;ok;0.0"},
        {ExchangeSource::CommandLine, ExchangeKind::CurrentSelection, L"COM1", L"", 0, 0, L"ok", 0,
         L"2027-01-03 09:05:07;командная строка;COM1;;текущая выборка;0;0;ok;0.0"},
        {ExchangeSource::CommandLine, ExchangeKind::InfoTable, L"COM1", L"", 3, 0, L"ok", 0,
         L"2027-01-03 09:05:07;командная строка;COM1;;таблица info;3;0;ok;0.0"},
        {ExchangeSource::CommandLine, ExchangeKind::Filters, L"COM1", L"", 0, 57, L"old", 0,
         L"2027-01-03 09:05:07;командная строка;COM1;;фильтры;0;57;old;0.0"},
        {ExchangeSource::Window, ExchangeKind::Configuration, L"COM2", L"", 0, 2, L"Ошибка обновления: 2", 8.05,
         L"2027-01-03 09:05:07;окно;COM2;;конфигурация;0;2;Ошибка обновления: 2;8.1"},
        // A field never splits the line: ';' becomes ',' and a line break a space.
        {ExchangeSource::Window, ExchangeKind::Directories, L"tcp:a;b", L"D;1", 1, 203, L"Нет места;\r\nтерминал", 1,
         L"2027-01-03 09:05:07;окно;tcp:a,b;D,1;справочники;1;203;Нет места, терминал;1.0"},
    };
    for (const LineCase& c : cases) {
        ExchangeLogEntry entry;
        // Single-digit month, day, hour, minute and second show the padding with zeros.
        entry.time = At(2027, 1, 3, 9, 5, 7);
        entry.source = c.source;
        entry.kind = c.kind;
        entry.port = c.port;
        entry.deviceId = c.deviceId;
        entry.records = c.records;
        entry.code = c.code;
        entry.text = c.text;
        entry.seconds = c.seconds;
        EXPECT_EQ(ExchangeLogLine(entry), c.line);
    }
}

TEST(ExchangeLog, ANewLogGetsTheHeaderOnceAndLinesInWindows1251)
{
    TempFolder folder;
    const std::wstring data = folder.Path() + L"\\";
    ExchangeLogEntry entry;
    // Source and kind keep the entry's defaults here, so the first expected line pins those
    // defaults too.
    entry.time = At(2027, 1, 3, 22, 0, 1);
    entry.port = L"COM3";
    entry.text = L"Нет ошибок";
    ASSERT_TRUE(AppendToExchangeLog(data, entry).written);
    // The second append meets an existing file, which must gain a line but no second header.
    entry.kind = ExchangeKind::Journal;
    entry.records = 5;
    ASSERT_TRUE(AppendToExchangeLog(data, entry).written);
    // Comparing bytes rather than decoded text makes a byte order mark, UTF-8 output or a bare \n
    // fail the test.
    EXPECT_EQ(ReadFileBytes(folder.File(kExchangeLogFileName)),
              "date time;source;port;DeviceID;exchange;records;code;text;seconds\r\n"
              "2027-01-03 22:00:01;\xEE\xEA\xED\xEE;COM3;;\xE8\xE4\xE5\xED\xF2\xE8\xF4\xE8\xEA\xE0\xF6\xE8\xFF;0;0;"
              "\xCD\xE5\xF2 \xEE\xF8\xE8\xE1\xEE\xEA;0.0\r\n"
              "2027-01-03 22:00:01;\xEE\xEA\xED\xEE;COM3;;\xE6\xF3\xF0\xED\xE0\xEB;5;0;"
              "\xCD\xE5\xF2 \xEE\xF8\xE8\xE1\xEE\xEA;0.0\r\n");
}

// Four processes of four threads each and four threads of this process write at once:
// every line arrives once and whole, and the header stands once, first.
TEST(ExchangeLog, ManyWritersInSeveralProcessesAndThreadsLoseCutAndMixNoLine)
{
    TempFolder folder;
    const std::wstring data = folder.Path() + L"\\";
    // The file must end up with 4 * 40 lines from this process and 4 * 4 * 40 from the children,
    // 800 in all.
    const int kProcesses = 4, kThreads = 4, kLines = 40;
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring writer(self);
    // Keeps the folder with its separator. Without a separator, npos + 1 wraps to 0 and the bare
    // file name remains.
    writer.erase(writer.find_last_of(L"\\/") + 1);
    writer += L"exchange_log_writer.exe";

    std::vector<std::unique_ptr<testing_support::ChildProcess>> children;
    for (int p = 0; p < kProcesses; ++p) {
        children.push_back(std::make_unique<testing_support::ChildProcess>());
        // The arguments follow the order the writer's wmain reads. The children start before any
        // thread exists, since a failed ASSERT returns at once and destroying a joinable
        // std::thread would end the program.
        ASSERT_TRUE(children.back()->Start(writer,
                                           testing_support::Quote(data) + L" P" + std::to_wstring(p) + L" " +
                                               std::to_wstring(kThreads) + L" " + std::to_wstring(kLines),
                                           nullptr, nullptr, nullptr));
    }
    std::vector<std::thread> threads;
    // One slot per thread, sized before the threads start, so counting needs no lock.
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it; the rest is by reference
        // and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            ExchangeLogEntry entry;
            entry.port = L"T-" + std::to_wstring(t);
            entry.text = std::wstring(200, L'ж');
            for (int n = 0; n < kLines; ++n) {
                entry.records = n;
                failures[t] += AppendToExchangeLog(data, entry).written ? 0 : 1;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& child : children) {
        // The writer returns 0, 1 or 2, so 99 cannot pass for one of its results.
        DWORD exitCode = 99;
        ASSERT_TRUE(child->Wait(120000, exitCode));
        EXPECT_EQ(exitCode, 0u);
    }
    EXPECT_THAT(failures, ::testing::Each(0));

    const std::string bytes = ReadFileBytes(folder.File(kExchangeLogFileName));
    const std::string header = "date time;source;port;DeviceID;exchange;records;code;text;seconds\r\n";
    ASSERT_EQ(bytes.compare(0, header.size(), header), 0);
    // Counts lines by port and record number, for example "P0-1#7", a pair that one append alone
    // produces.
    std::map<std::wstring, int> seen;
    size_t at = header.size();
    while (at < bytes.size()) {
        const size_t end = bytes.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "a line without its end at byte " << at;
        std::vector<std::wstring> fields;
        const std::wstring line = util::FromCodePage(bytes.substr(at, end - at), 1251);
        size_t start = 0;
        // Takes the fields that end in a semicolon; the ninth has none after it and is added after
        // the loop.
        for (size_t semicolon; (semicolon = line.find(L';', start)) != std::wstring::npos; start = semicolon + 1)
            fields.push_back(line.substr(start, semicolon - start));
        fields.push_back(line.substr(start));
        // Must stop the test on failure, because the lines below index fields 2, 5 and 7.
        ASSERT_EQ(fields.size(), 9u) << "a mixed or cut line: " << bytes.substr(at, end - at);
        // A repeated header would also split into nine fields, but its text column fails here.
        EXPECT_EQ(fields[7], std::wstring(200, L'ж'));
        ++seen[fields[2] + L"#" + fields[5]];
        at = end + 2;
    }
    std::map<std::wstring, int> expected;
    for (int t = 0; t < kThreads; ++t) {
        for (int n = 0; n < kLines; ++n) {
            expected[L"T-" + std::to_wstring(t) + L"#" + std::to_wstring(n)] = 1;
            for (int p = 0; p < kProcesses; ++p)
                expected[L"P" + std::to_wstring(p) + L"-" + std::to_wstring(t) + L"#" + std::to_wstring(n)] = 1;
        }
    }
    // Equal maps rule out a lost line (missing key), a doubled one (count 2) and a foreign one
    // (extra key).
    EXPECT_EQ(seen, expected);
}

TEST(ExchangeLog, AFullDiskWritesNothingOfTheLineAndSaysWhy)
{
    testing_support::FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << disk.Reason();
    const std::wstring data = disk.File(L"");
    ExchangeLogEntry entry;
    entry.port = L"COM3";
    entry.text = L"Нет ошибок";
    // Written while there is room, so the failing append meets an existing log whose bytes can be
    // compared.
    ASSERT_TRUE(AppendToExchangeLog(data, entry).written);
    const std::string before = ReadFileBytes(data + kExchangeLogFileName);
    ASSERT_TRUE(disk.Fill());
    // A short line could still fit into the cluster the file already occupies, even on a full
    // disk; 5000 characters exceed a common 4096-byte cluster.
    entry.text = std::wstring(5000, L'x');
    const ExchangeLogWrite write = AppendToExchangeLog(data, entry);
    EXPECT_FALSE(write.written);
    EXPECT_THAT(write.failure, ::testing::HasSubstr(L"Журнал обменов не записан: " + data + kExchangeLogFileName));
    // A partly written line must not remain, or the next append would continue it.
    EXPECT_EQ(ReadFileBytes(data + kExchangeLogFileName), before);
}

TEST(ExchangeLog, TheReaderGivesTheLastLinesNewestFirstWithoutTheHeader)
{
    TempFolder folder;
    const std::wstring data = folder.Path() + L"\\";
    // No log exists yet, and that reads as an empty list.
    EXPECT_TRUE(ReadExchangeLog(data, 10).empty());
    // Long enough that the last lines lie past the reader's first block.
    ExchangeLogEntry entry;
    entry.text = std::wstring(300, L'й');
    for (int n = 0; n < 600; ++n) {
        entry.records = n;
        ASSERT_TRUE(AppendToExchangeLog(data, entry).written);
    }
    struct ReadCase {
        size_t count;
        std::vector<std::wstring> records;
    };
    const ReadCase cases[] = {
        {3, {L"599", L"598", L"597"}},
        {0, {}},
    };
    for (const ReadCase& c : cases) {
        std::vector<std::wstring> records;
        for (const auto& fields : ReadExchangeLog(data, c.count)) {
            EXPECT_EQ(fields.size(), 9u);
            // The text must survive the way into Windows-1251 and back.
            EXPECT_EQ(fields[7], entry.text);
            records.push_back(fields[5]);
        }
        EXPECT_EQ(records, c.records);
    }
    // Asking for more than the log holds gives what is there; a header counted as a line would
    // make 601.
    const auto all = ReadExchangeLog(data, 1000);
    ASSERT_EQ(all.size(), 600u);
    EXPECT_EQ(all.back()[5], L"0");
    EXPECT_EQ(all.front()[5], L"599");

    // A line another writer has begun but not ended is not shown.
    const std::wstring log = data + kExchangeLogFileName;
    // The fragment has no \r\n, as if its writer were still busy.
    WriteFileBytes(log, ReadFileBytes(log) + "2027-01-03 22:00:01;");
    // The fragment does not use up the requested count either: asking for one line still gives
    // 599.
    EXPECT_EQ(ReadExchangeLog(data, 1).at(0)[5], L"599");
}

}  // namespace
