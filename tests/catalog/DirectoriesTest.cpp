#include "settings/Paths.h"
#include "catalog/Directories.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// The file names of the kinds and the path values of the project are one scheme.
TEST(DirectoryKind, SuffixesMatchTheProjectPaths)
{
    SetProjectPaths(L"D:\\cfg\\shop.kvc");
    for (int value = 0; value <= 6; ++value) {
        const DirectoryKindInfo* info = GetDirectoryKindInfo(static_cast<DirectoryKind>(value));
        ASSERT_NE(info, nullptr) << value;
        std::wstring path;
        ASSERT_TRUE(GetDirectoryPath(value, path));
        EXPECT_EQ(path, std::wstring(L"D:\\cfg\\files\\shop") + info->fileSuffix) << value;
    }
    EXPECT_EQ(Paths().journalPath, std::wstring(L"D:\\cfg\\files\\shop") +
                                       GetDirectoryKindInfo(DirectoryKind::Journal)->fileSuffix);
}

TEST(DirectoryKind, OnlyTheFixedValuesAreKinds)
{
    EXPECT_EQ(GetDirectoryKindInfo(static_cast<DirectoryKind>(10))->kind, DirectoryKind::Journal);
    EXPECT_EQ(GetDirectoryKindInfo(static_cast<DirectoryKind>(7)), nullptr);
    EXPECT_EQ(GetDirectoryKindInfo(static_cast<DirectoryKind>(-1)), nullptr);
}

// A row copied from its neighbour and not fully changed would send two files under one
// command, tell two failures by one code or write two files to one path.
TEST(DirectoryKind, EveryFileHasItsOwnPathCommandCodesAndLoaderRow)
{
    SetProjectPaths(L"D:\\cfg\\shop.kvc");
    std::set<std::wstring> paths;
    std::set<std::wstring> commands;
    std::set<int> codes;
    std::set<int> controls;
    for (const DirectoryKindInfo& directory : Directories()) {
        const int kind = static_cast<int>(directory.kind);
        EXPECT_EQ(GetDirectoryKindInfo(directory.kind), &directory) << kind;
        EXPECT_TRUE(paths.insert(Paths().*directory.path).second) << kind;
        if (directory.IsUploaded()) {
            EXPECT_TRUE(commands.insert(directory.upload.command).second) << kind;
            EXPECT_TRUE(codes.insert(directory.upload.openFailureCode).second) << kind;
            EXPECT_TRUE(codes.insert(directory.upload.readFailureCode).second) << kind;
        }
        if (directory.HasLoaderRow()) {
            EXPECT_TRUE(directory.IsUploaded()) << kind;
            EXPECT_GT(directory.columns.count, 0) << kind;
            for (int control : {directory.loaderRow.check, directory.loaderRow.label, directory.loaderRow.edit})
                EXPECT_TRUE(controls.insert(control).second) << kind;
        }
    }
}
