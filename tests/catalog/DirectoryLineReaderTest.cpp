/*
 * Writes small files byte for byte, runs CDirectoryLineReader over them and compares what comes
 * out at two levels: raw pieces from ReadPiece and converted records from ReadRecordText. Both are
 * called in a loop until they return false, and Failed() must then be false, so the loop ended at
 * the end of the file. The last two tests call RecordId and SplitFields directly and need no file.
 */
#include "TestFiles.h"
#include "catalog/DirectoryLineReader.h"
#include "util/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;

struct PiecesCase {
    const char* name;
    std::string content;
    // Counts the place of the terminating zero as fgets does: 1024 gives pieces of at most 1023
    // characters.
    size_t bufferSize;
    Pieces pieces;
};

std::string Repeat(size_t count, char c = 'a')
{
    return std::string(count, c);
}

class LineReaderTest : public TempFolderTest, public testing::WithParamInterface<PiecesCase> {};

TEST_P(LineReaderTest, ReadsPiecesLikeFgetsInTextMode)
{
    const std::wstring path = Path(L"lines.txt");
    WriteBytes(path, GetParam().content);
    CDirectoryLineReader reader(GetParam().bufferSize);
    ASSERT_TRUE(reader.Open(path));
    Pieces pieces;
    std::string piece;
    while (reader.ReadPiece(piece))
        pieces.push_back(piece);
    EXPECT_FALSE(reader.Failed());
    EXPECT_EQ(pieces, GetParam().pieces);
}

// CR LF becomes one "\n" before the length is counted. With 1024, 1022 characters and their "\n"
// make 1023 and fit in one piece, while 1023 characters fill the piece and leave "\n" alone in the
// next.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineReaderTest,
    testing::Values(PiecesCase{"empty", "", 1024, {}},
                    PiecesCase{"crlf_and_lf", "a;b;c\r\nd;e\nf", 1024, {"a;b;c\n", "d;e\n", "f"}},
                    PiecesCase{"lone_cr_stays", "a\rb\r\n\r", 1024, {"a\rb\n", "\r"}},
                    PiecesCase{"blank_lines", "\r\n\n", 1024, {"\n", "\n"}},
                    PiecesCase{"long_line_in_pieces", Repeat(1500) + "\r\n", 1024, {Repeat(1023), Repeat(477) + "\n"}},
                    PiecesCase{"line_end_alone", Repeat(1023) + "\r\n", 1024, {Repeat(1023), "\n"}},
                    PiecesCase{"crlf_counts_as_one", Repeat(1022) + "\r\n", 1024, {Repeat(1022) + "\n"}},
                    PiecesCase{"record_counter_buffer", Repeat(1500) + "\r\nx", 8192, {Repeat(1500) + "\n", "x"}}),
    [](const testing::TestParamInfo<PiecesCase>& info) { return std::string(info.param.name); });

TEST(LineReader, MissingFileDoesNotOpen)
{
    CDirectoryLineReader reader;
    EXPECT_FALSE(reader.Open(L"Z:\\no\\such\\folder\\file.txt"));
    // Reading after a failed Open ends at once with false, so a read loop over it does no passes.
    std::string piece;
    EXPECT_FALSE(reader.ReadPiece(piece));
}

// Records are the pieces that hold more than their line end, converted, without it; each
// knows the line of the file it begins on (the pieces of a long line share it).
TEST_F(TempFolderTest, RecordsComeFromTheAnsiCodePageSkipEmptyLinesAndKnowTheirLine)
{
    const std::wstring path = Path(L"lines.ux3");
    // "Молоко" in code page 1251, a blank line, a 1500-byte line, a bare LF and a last line
    // without its end.
    WriteBytes(path, "1;\xCC\xEE\xEB\xEE\xEA\xEE\r\n\r\n" + Repeat(1500) + "\n\nlast");
    CDirectoryLineReader reader;
    ASSERT_TRUE(reader.Open(path));
    std::vector<std::pair<std::wstring, int>> records;
    std::wstring text;
    while (reader.ReadRecordText(text))
        records.emplace_back(text, reader.LineNumber());
    EXPECT_FALSE(reader.Failed());
    // Lines that give no record still count: the blank line is 2 and the bare LF is 4, so "last"
    // is on 5.
    EXPECT_EQ(records, (std::vector<std::pair<std::wstring, int>>{{L"1;Молоко", 1},
                                                                  {std::wstring(1023, L'a'), 3},
                                                                  {std::wstring(477, L'a'), 3},
                                                                  {L"last", 5}}));
}

TEST(RecordId, ReadsAsAtoiHeldAtTheLimitsOfInt)
{
    // Text without a leading number gives 0, and so does an empty field.
    const struct {
        std::wstring field;
        int id;
    } cases[] = {{L"12", 12},         {L" 7x", 7},          {L"-3", -3},
                 {L"abc", 0},         {L"", 0},             {L"99999999999", 2147483647},
                 {L"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases)
        EXPECT_EQ(RecordId(c.field), c.id) << util::ToCodePage(c.field, CP_UTF8);
}

TEST(SplitFields, KeepsEmptyFieldsAndTheRestAfterTheLastSeparator)
{
    // The number of fields is the number of separators plus one: "1;;x;" has three and gives four
    // fields, and an empty text gives one empty field.
    const struct {
        std::wstring text;
        std::vector<std::wstring> fields;
    } cases[] = {{L"", {L""}}, {L"a", {L"a"}}, {L";", {L"", L""}}, {L"1;;x;", {L"1", L"", L"x", L""}}};
    for (const auto& c : cases)
        EXPECT_EQ(SplitFields(c.text, L';'), c.fields);
    EXPECT_EQ(SplitFields(std::string("a,b"), ','), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
