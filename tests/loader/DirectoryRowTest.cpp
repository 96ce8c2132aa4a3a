/*
 * Tests CDirectoryRow as a list of texts with a type identifier beside them. The same set of
 * awkward texts is added, replaced and used as identifier, and the whole row is compared after
 * each change, so that damage to a neighbouring field shows.
 */
#include "loader/DirectoryRow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Fields = std::vector<std::wstring>;

// Copies the fields out through the iterators, which tests iteration apart from access by index.
Fields FieldsOf(const CDirectoryRow& row)
{
    return Fields(row.begin(), row.end());
}

// Texts a cell can hold: the row's own end bytes must never show up from any of them.
const Fields kTexts = {
    L"",
    L"4601234567893",
    L"Молоко отборное Домик в деревне 3,2% 1 л",
    L"a;b\r\nc",                          // what a writer refuses still stays in memory as it was
    std::wstring(L"nul\0inside", 10),
    L"\u00FE\u00FF\uFFFE\uFFFF",          // code points with the row's marker values
    L"\U0001F600 pair",                   // a surrogate pair
    std::wstring(1, L'\xD800') + L"x",    // a lone high surrogate
    std::wstring(1, L'\xDC00'),           // a lone low surrogate at the end
    std::wstring(3000, L'ж'),
};

TEST(DirectoryRowTest, EveryTextComesBackAsItWasPutIn)
{
    CDirectoryRow row;
    for (const std::wstring& text : kTexts)
        row.AddField(text);
    EXPECT_EQ(row.FieldCount(), kTexts.size());
    EXPECT_EQ(FieldsOf(row), kTexts);
    for (size_t i = 0; i < kTexts.size(); ++i)
        EXPECT_EQ(row[i], kTexts[i]) << "field " << i;
    // Reading past the end gives an empty text, so short rows need no check by the caller.
    EXPECT_EQ(row[kTexts.size()], L"") << "beyond the last field";

    // Identifiers of very different lengths follow one another in the same row, and the fields
    // must not notice.
    for (const std::wstring& id : kTexts) {
        row.SetTypeId(id);
        EXPECT_EQ(row.TypeId(), id);
        EXPECT_EQ(FieldsOf(row), kTexts) << "the type identifier moved a field";
    }
}

TEST(DirectoryRowTest, SettingOneFieldLeavesTheOthers)
{
    // Tries each text in each position, so a field is replaced by longer, shorter and equal ones
    // at the start, middle and end.
    for (size_t at = 0; at < kTexts.size(); ++at) {
        for (const std::wstring& text : kTexts) {
            CDirectoryRow row;
            row.SetTypeId(L"7");
            for (const std::wstring& field : kTexts)
                row.AddField(field);
            row.Set(at, text);
            Fields expected = kTexts;
            expected[at] = text;
            EXPECT_EQ(FieldsOf(row), expected) << "field " << at;
            EXPECT_EQ(row.TypeId(), L"7");
        }
    }
}

TEST(DirectoryRowTest, GrowsAndShrinksByEmptyFields)
{
    CDirectoryRow row(2);
    EXPECT_EQ(FieldsOf(row), (Fields{L"", L""}));
    // Setting a field past the end first adds the missing ones: index 4 in a row of two makes five
    // fields, with 2 and 3 empty.
    row.Set(4, L"пятое");
    EXPECT_EQ(FieldsOf(row), (Fields{L"", L"", L"", L"", L"пятое"}));
    row.SetFieldCount(6);
    EXPECT_EQ(FieldsOf(row), (Fields{L"", L"", L"", L"", L"пятое", L""}));
    row.SetFieldCount(1);
    EXPECT_EQ(FieldsOf(row), (Fields{L""}));
    row.SetFieldCount(0);
    EXPECT_TRUE(row.HasNoFields());
    EXPECT_EQ(row.FieldCount(), 0u);
    row.SetTypeId(L"3");
    // Clearing drops the type identifier along with the fields.
    row.Clear();
    EXPECT_TRUE(row.HasNoFields());
    EXPECT_EQ(row.TypeId(), L"");
}

TEST(DirectoryRowTest, RowsWithTheSameFieldsAreEqualWhateverTheirTypeIdentifier)
{
    CDirectoryRow read{L"5", L"Расход", L"Отгрузка"};
    read.SetTypeId(L"3");
    EXPECT_EQ(read, (CDirectoryRow{L"5", L"Расход", L"Отгрузка"}));
    EXPECT_NE(read, (CDirectoryRow{L"5", L"Расход", L"Отгрузк"}));
    EXPECT_NE(read, (CDirectoryRow{L"5", L"Расход", L"Отгрузка", L""})) << "an empty field more";
    // Joined together both rows read "ab", so the comparison has to respect where a field ends.
    EXPECT_NE((CDirectoryRow{L"ab", L""}), (CDirectoryRow{L"a", L"b"}));
}

}  // namespace
