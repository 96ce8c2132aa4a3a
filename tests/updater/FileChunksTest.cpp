/*
 * Checks how file bytes become hex text chunks, and how whole files are read and found on disk.
 * The chunk tests work purely in memory, while the others create real files in a temporary folder
 * that lives as long as the test.
 */
#include "updater/FileChunks.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

std::wstring Repeat(const std::wstring& piece, size_t times)
{
    std::wstring text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(HexChunks, UppercaseDigitsHighHalfFirst)
{
    // The length 6 is passed explicitly because the data starts with a zero byte, which would
    // otherwise end the string at once.
    EXPECT_EQ(updater::HexChunks(std::string("\x00\x0F\xA5\xFF\x41\x10", 6)), std::vector<std::wstring>{L"000FA5FF4110"});
}

TEST(HexChunks, HundredBytesPerChunkAndAShorterLastOne)
{
    // 201 bytes split into 100, 100 and 1, and each byte takes two digits, so the chunks hold 200,
    // 200 and 2 characters.
    const std::vector<std::wstring> chunks = updater::HexChunks(std::string(201, '\xAB'));
    EXPECT_EQ(chunks, (std::vector<std::wstring>{Repeat(L"AB", 100), Repeat(L"AB", 100), L"AB"}));
    EXPECT_EQ(updater::HexChunks(std::string(100, '\x01')), std::vector<std::wstring>{Repeat(L"01", 100)});
}

TEST(HexChunks, EmptyFileGivesNoChunks)
{
    EXPECT_TRUE(updater::HexChunks(std::string()).empty());
}

TEST(ReadWholeFile, ReadsEveryByteOfALargeFile)
{
    testing_support::TempFolder folder;
    std::string written(1024 * 1024 + 7, '\0');
    // The i / 251 term keeps the pattern from repeating every 256 bytes: index 0 gives 0, but
    // index 256 gives 1. A misplaced or repeated block would therefore show.
    for (size_t i = 0; i < written.size(); ++i)
        written[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    const std::wstring path = folder.Write(L"big.bin", written);

    std::string read;
    ASSERT_TRUE(updater::ReadWholeFile(path, read));
    EXPECT_TRUE(read == written);
}

TEST(ReadWholeFile, MissingLockedAndFolderPathsCannotBeRead)
{
    testing_support::TempFolder folder;
    const std::wstring locked = folder.Write(L"locked.bin", "data");
    // Share mode 0 refuses every other open until this handle is closed, which is why the same
    // path reads fine afterwards.
    const HANDLE exclusive =
        ::CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);

    std::string bytes;
    EXPECT_FALSE(updater::ReadWholeFile(folder.File(L"missing.bin"), bytes));
    EXPECT_FALSE(updater::ReadWholeFile(locked, bytes));
    EXPECT_FALSE(updater::ReadWholeFile(folder.Path(), bytes));
    ::CloseHandle(exclusive);
    EXPECT_TRUE(updater::ReadWholeFile(locked, bytes));
    EXPECT_EQ(bytes, "data");
}

TEST(FileExists, OnlyFilesCount)
{
    testing_support::TempFolder folder;
    EXPECT_TRUE(updater::FileExists(folder.Write(L"empty.bin", "")));
    EXPECT_FALSE(updater::FileExists(folder.File(L"missing.bin")));
    EXPECT_FALSE(updater::FileExists(folder.Path()));
}

}  // namespace
