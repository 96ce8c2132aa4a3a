// Files written under a temporary name and put in place in one step: the new file is
// flushed to the disk before it is moved, the move writes through, and a failure of
// either leaves the old file.
#include "util/AtomicFile.h"

#include "TempFolder.h"

#include <windows.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing_support::FilesIn;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::WriteFileBytes;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Each case starts from a known target and goes through the same writer. The target must keep its
// earlier bytes, or stay absent, until Replace or Append is called; a writer that is simply
// destroyed changes nothing.
TEST(AtomicFile, OnlyAFinishedFileReachesTheTarget)
{
    TempFolder folder;
    const std::wstring target = folder.File(L"journal.txt");
    // Bytes above 0x7F and a missing final line break: Append has to keep the old bytes
    // unconverted and put the new ones right behind them, without a separator of its own.
    const std::string earlier = "old\r\n\xCC\xEE\xEB\xEE\xEA\xEE no line break";
    const struct {
        const char* name;
        bool exists;
        int finish;  // 0: dropped, 1: Replace, 2: Append
        std::string expected;
    } cases[] = {
        {"dropped", true, 0, earlier},
        {"replaced", true, 1, "new\r\n"},
        {"appended", true, 2, earlier + "new\r\n"},
        {"replaced, none before", false, 1, "new\r\n"},
        {"appended, none before", false, 2, "new\r\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ::DeleteFileW(target.c_str());
        if (test.exists)
            WriteFileBytes(target, earlier);
        {
            // The inner block ends the writer's life before the final checks, so its destructor
            // has run by then, also in the case where neither Replace nor Append is called.
            CAtomicFile file(target);
            ASSERT_TRUE(file.Open());
            EXPECT_TRUE(file.Write("new\r\n"));
            EXPECT_EQ(ReadFileBytes(target), test.exists ? earlier : "") << "before it is finished";
            if (test.finish == 1) {
                EXPECT_TRUE(file.Replace());
            } else if (test.finish == 2) {
                EXPECT_TRUE(file.Append());
            }
        }
        EXPECT_EQ(ReadFileBytes(target), test.expected);
        std::vector<std::wstring> expectedFiles;
        if (test.exists || test.finish != 0)
            expectedFiles.push_back(L"journal.txt");
        // The target has to be the only entry. A temporary file that outlived its writer would
        // show up here as a second name.
        EXPECT_THAT(FilesIn(folder.Path()), ElementsAreArray(expectedFiles));
    }
}

// What a killed process left goes at the next start in that folder; a file another
// writer still has open, and files whose names only look alike, stay.
TEST(AtomicFile, LeftoversOfAnEndedProcessGoAtTheNextStartInTheFolder)
{
    TempFolder folder;
    // Both leftovers have the full pattern: "~dl", eight hex digits and ".tmp". The second is in
    // capitals, so the match must ignore case. The four names below each break one part: a further
    // extension, letters that are not hex, no tilde, and seven digits instead of eight.
    WriteFileBytes(folder.File(L"~dl0badf00d.tmp"), "a part of a journal");
    WriteFileBytes(folder.File(L"~dl0BADF00E.TMP"), "another part");
    for (const wchar_t* name : {L"~dl0badf00d.tmp.txt", L"~dlnotahex.tmp", L"dl0badf00d.tmp", L"~dl0badf00.tmp"})
        WriteFileBytes(folder.File(name), "user data");
    // This writer stays open across the other's Open, so the clean-up there meets a temporary file
    // with a matching name that is in use.
    CAtomicFile busy(folder.File(L"info.txt"));
    ASSERT_TRUE(busy.Open());
    ASSERT_TRUE(busy.Write("table\r\n"));

    CAtomicFile next(folder.File(L"journal.txt"));
    ASSERT_TRUE(next.Open());

    std::vector<std::wstring> left = FilesIn(folder.Path());
    // Neither info.txt nor journal.txt exists yet, as both writers are unfinished; the two extra
    // entries are their temporary files.
    EXPECT_EQ(left.size(), 4u + 2u) << "the four look-alikes and the two files being written";
    // The count alone would also fit if a look-alike had gone and a leftover had stayed, so both
    // leftovers are looked for by name.
    EXPECT_EQ(std::count(left.begin(), left.end(), L"~dl0badf00d.tmp"), 0);
    EXPECT_EQ(std::count(left.begin(), left.end(), L"~dl0BADF00E.TMP"), 0);
    EXPECT_TRUE(busy.Replace());
    EXPECT_TRUE(next.Replace());
    EXPECT_EQ(ReadFileBytes(folder.File(L"info.txt")), "table\r\n");
    // The comparison is in order. By character code '~' comes after the letters, so those names
    // are last, and '.' comes before 'd', which puts the seven-digit name ahead of the eight-digit
    // one.
    EXPECT_THAT(FilesIn(folder.Path()), ElementsAre(L"dl0badf00d.tmp", L"info.txt", L"journal.txt", L"~dl0badf00.tmp",
                                             L"~dl0badf00d.tmp.txt", L"~dlnotahex.tmp"));
}

// Writers in one folder at once (a scheduled run beside the open program): one's clean-up
// of leftovers must not take the file another has just finished and is moving.
TEST(AtomicFile, WritersInOneFolderAtOnceEachPutTheirOwnFileInPlace)
{
    TempFolder folder;
    constexpr int kWriters = 8;
    constexpr int kRounds = 50;
    // Sized before the threads start and not resized afterwards. Each writer touches only its own
    // element, so the threads need no lock.
    std::vector<std::string> faults(kWriters);
    std::vector<std::thread> writers;
    // The number is captured by value, because the loop changes w while earlier threads are
    // already running.
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&folder, &faults, w] {
            const std::wstring target = folder.File(L"file" + std::to_wstring(w) + L".txt");
            // A writer stops at its first fault, which keeps the text of that fault. The content
            // names both writer and round, so a file from another writer or an older round is
            // recognised.
            for (int round = 0; round < kRounds && faults[w].empty(); ++round) {
                const std::string content = "writer " + std::to_string(w) + ", round " + std::to_string(round);
                if (!WriteFileAtomically(target, content))
                    faults[w] = content + ": the write failed, error " + std::to_string(::GetLastError());
                else if (ReadFileBytes(target) != content)
                    faults[w] = content + ": the file holds \"" + ReadFileBytes(target) + "\"";
            }
        });
    // The faults may be read only after every writer has ended.
    for (std::thread& writer : writers)
        writer.join();
    for (const std::string& fault : faults)
        EXPECT_EQ(fault, "");
    EXPECT_EQ(FilesIn(folder.Path()).size(), static_cast<size_t>(kWriters)) << "no temporary file is left";
}

// The recording functions below are installed as plain functions without an object, so their log
// and their switches are globals.
std::vector<std::string> g_calls;
bool g_flushFails = false;
bool g_moveFails = false;

// Logs the size the file has at the moment of the flush. This shows whether all bytes were written
// before it: "new content" must give "flush 11".
BOOL WINAPI RecordingFlush(HANDLE file)
{
    LARGE_INTEGER size{};
    ::GetFileSizeEx(file, &size);
    g_calls.push_back("flush " + std::to_string(size.QuadPart));
    return g_flushFails ? FALSE : ::FlushFileBuffers(file);
}

// A failing move leaves both files alone and reports a write fault. The test below expects just
// one move call for it, so this error must not lead to another try.
BOOL WINAPI RecordingMove(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    g_calls.push_back("move " + std::to_string(flags));
    if (!g_moveFails)
        return ::MoveFileExW(from, to, flags);
    ::SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
}

// Routes the flush and the move through the recording functions for the length of one test;
// TearDown clears them, so that tests without this fixture do not reach them. SetUp empties the
// log but does not reset the two failure switches: a test that sets one has to clear it itself.
class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls.clear();
        util::DurableReplaceSeam() = {RecordingFlush, RecordingMove};
    }
    void TearDown() override { util::DurableReplaceSeam() = {}; }

    testing_support::TempFolder m_temp;
};

TEST_F(AtomicFileTest, TheNewFileIsFlushedWholeThenMovedWithWriteThroughAndAFailureKeepsTheOldFile)
{
    // The two flags are 1 and 8, so the expected entry is "move 9"; a move without write-through
    // would be logged as "move 1".
    const std::string replaceFlags = "move " + std::to_string(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    const struct {
        const char* name;
        bool flushFails;
        bool moveFails;
        // The exact sequence: the flush comes first, and when it fails no move may follow.
        std::vector<std::string> calls;
    } cases[] = {
        {"both succeed", false, false, {"flush 11", replaceFlags}},
        {"flush fails", true, false, {"flush 11"}},
        {"move fails", false, true, {"flush 11", replaceFlags}},
    };
    const std::wstring target = m_temp.Path() + L"\\report.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, since the successful one replaces it; the log is emptied for
        // the same reason.
        WriteFileBytes(target, "old content of the file");
        g_calls.clear();
        g_flushFails = c.flushFails;
        g_moveFails = c.moveFails;
        const bool replaced = WriteFileAtomically(target, "new content");
        g_flushFails = g_moveFails = false;
        EXPECT_EQ(g_calls, c.calls);
        EXPECT_EQ(replaced, !c.flushFails && !c.moveFails);
        EXPECT_EQ(ReadFileBytes(target), replaced ? "new content" : "old content of the file");
        EXPECT_EQ(FilesIn(m_temp.Path()).size(), 1u) << "no temporary file is left";
    }
}

// A thread's function has Windows' calling convention: a lambda would not have it on 32-bit.
DWORD WINAPI CloseAfterAWhile(LPVOID handle)
{
    ::Sleep(300);
    ::CloseHandle(static_cast<HANDLE>(handle));
    return 0;
}

// Another program reading the target (open for reading and writing, not for deletion, as
// the profile functions and the C runtime open a file) holds up the move only while it
// reads.
TEST(AtomicFile, AReaderOfTheTargetHoldsUpTheReplacementOnlyWhileItReads)
{
    TempFolder folder;
    const std::wstring target = folder.File(L"dravlink.ini");
    WriteFileBytes(target, "old");
    const HANDLE reader = ::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const HANDLE closer = ::CreateThread(nullptr, 0, CloseAfterAWhile, reader, 0, nullptr);
    ASSERT_NE(closer, nullptr);
    EXPECT_TRUE(WriteFileAtomically(target, "new"));
    ::WaitForSingleObject(closer, INFINITE);
    ::CloseHandle(closer);
    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_EQ(FilesIn(folder.Path()).size(), 1u) << "no temporary file is left";
}

// Here the caller made the finished file, so a failure must leave it in place, unlike the
// temporary file of WriteFileAtomically. The last call relies on this and uses the same file
// again.
TEST_F(AtomicFileTest, ReplaceFileDurablyLeavesTheFinishedFileWhenItFails)
{
    const std::wstring target = m_temp.Path() + L"\\mainbase.db";
    const std::wstring finished = m_temp.Path() + L"\\kv_1.tmp";
    WriteFileBytes(target, "old");
    WriteFileBytes(finished, "finished");
    g_flushFails = true;
    EXPECT_FALSE(ReplaceFileDurably(finished, target));
    g_flushFails = false;
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(ReadFileBytes(finished), "finished");
    EXPECT_FALSE(ReplaceFileDurably(m_temp.Path() + L"\\missing.tmp", target)) << "nothing to flush";
    EXPECT_TRUE(ReplaceFileDurably(finished, target));
    EXPECT_EQ(ReadFileBytes(target), "finished");
    // The failed flush is one call, the missing file adds none, and the success adds a flush and a
    // move: 1 + 0 + 2 = 3.
    EXPECT_EQ(g_calls.size(), 3u) << "flush, flush, move";
}

}  // namespace
