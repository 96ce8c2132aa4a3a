/*
 * Checks that the suffixes in the table of directory kinds agree with the paths derived from the
 * project file, and that values outside the table give null.
 */
#include "app/Paths.h"
#include "loader/DirectoryKind.h"

#include <gtest/gtest.h>

#include <string>

// The file names of the kinds and the path values of the project are one scheme.
TEST(DirectoryKind, SuffixesMatchTheProjectPaths)
{
    // The paths read below come from this call: the folder "files" is inserted and the suffix
    // replaces ".kvc".
    SetProjectPaths(L"D:\\cfg\\shop.kvc");
    for (int value = 0; value <= 6; ++value) {
        const DirectoryKindInfo* info = GetDirectoryKindInfo(static_cast<DirectoryKind>(value));
        ASSERT_NE(info, nullptr) << value;
        std::wstring path;
        ASSERT_TRUE(GetDirectoryPath(value, path));
        EXPECT_EQ(path, std::wstring(L"D:\\cfg\\files\\shop") + info->fileSuffix) << value;
    }
    // The journal has the value 10, outside the loop, and its path is kept in a field of Paths().
    EXPECT_EQ(Paths().journalPath, std::wstring(L"D:\\cfg\\files\\shop") +
                                       GetDirectoryKindInfo(DirectoryKind::Journal)->fileSuffix);
}

TEST(DirectoryKind, OnlyTheFixedValuesAreKinds)
{
    EXPECT_EQ(GetDirectoryKindInfo(static_cast<DirectoryKind>(10))->kind, DirectoryKind::Journal);
    EXPECT_EQ(GetDirectoryKindInfo(static_cast<DirectoryKind>(7)), nullptr);
    EXPECT_EQ(GetDirectoryKindInfo(static_cast<DirectoryKind>(-1)), nullptr);
}
