// The durable replacement under every atomic write: the new file is flushed to the disk
// before it is moved, the move writes through, and a failure of either leaves the old file.
#include "TempFolder.h"
#include "util/AtomicFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

std::vector<std::string> g_calls;
bool g_flushFails = false;
bool g_moveFails = false;

BOOL WINAPI RecordingFlush(HANDLE file)
{
    LARGE_INTEGER size{};
    ::GetFileSizeEx(file, &size);
    g_calls.push_back("flush " + std::to_string(size.QuadPart));
    return g_flushFails ? FALSE : ::FlushFileBuffers(file);
}

BOOL WINAPI RecordingMove(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    g_calls.push_back("move " + std::to_string(flags));
    return g_moveFails ? FALSE : ::MoveFileExW(from, to, flags);
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls.clear();
        util::DurableReplaceSeam() = {RecordingFlush, RecordingMove};
    }
    void TearDown() override { util::DurableReplaceSeam() = {}; }

    size_t FilesInFolder() const
    {
        WIN32_FIND_DATAW found{};
        const HANDLE search = ::FindFirstFileW((m_temp.Path() + L"\\*").c_str(), &found);
        size_t count = 0;
        if (search == INVALID_HANDLE_VALUE)
            return 0;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                ++count;
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
        return count;
    }

    testing_support::TempFolder m_temp;
};

TEST_F(AtomicFileTest, TheNewFileIsFlushedWholeThenMovedWithWriteThroughAndAFailureKeepsTheOldFile)
{
    const std::string replaceFlags = "move " + std::to_string(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    const struct {
        const char* name;
        bool flushFails;
        bool moveFails;
        std::vector<std::string> calls;
    } cases[] = {
        {"both succeed", false, false, {"flush 11", replaceFlags}},
        {"flush fails", true, false, {"flush 11"}},
        {"move fails", false, true, {"flush 11", replaceFlags}},
    };
    const std::wstring target = m_temp.Path() + L"\\report.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(target, "old content of the file");
        g_calls.clear();
        g_flushFails = c.flushFails;
        g_moveFails = c.moveFails;
        const bool replaced = WriteFileAtomically(target, "new content");
        g_flushFails = g_moveFails = false;
        EXPECT_EQ(g_calls, c.calls);
        EXPECT_EQ(replaced, !c.flushFails && !c.moveFails);
        EXPECT_EQ(ReadFileBytes(target), replaced ? "new content" : "old content of the file");
        EXPECT_EQ(FilesInFolder(), 1u) << "no temporary file is left";
    }
}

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
    EXPECT_EQ(g_calls.size(), 3u) << "flush, flush, move";
}

}  // namespace
