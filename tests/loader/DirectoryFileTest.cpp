/*
 * Runs CDirectoryFile on real files and compares the rows it reads and the bytes it writes. Tables
 * of cases pin how a file becomes rows, through Read or the more tolerant Import, and what Write
 * then puts on disk. Two lookups stand in between for operation types: one turns the identifier in
 * a file into a name on reading, the other turns the name back on saving. Where a save must fail
 * over an earlier file, the test stores that file first, then compares its bytes and the names
 * beside it. The last test sends seeded random files through reading, saving and reading again.
 */
#include "FullDisk.h"
#include "RandomInput.h"
#include "TestFiles.h"
#include "catalog/DirectoryLineReader.h"
#include "loader/DirectoryFile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<CDirectoryFile::Row>;
const std::wstring kUnknown = CDirectoryFile::kUnknownOperationType;

// The operation types of a project: 3 "Расход", 4 "Приход".
const std::map<std::wstring, std::wstring> kTypeNames = {{L"3", L"Расход"}, {L"4", L"Приход"}};

// Lookup given to Read and Import. The match is exact, so "4 " with its blank is not found; on
// false the name is left alone and the row is expected to hold kUnknown.
bool TypeNameOf(const std::wstring& id, std::wstring& name)
{
    const auto found = kTypeNames.find(id);
    if (found == kTypeNames.end())
        return false;
    name = found->second;
    return true;
}

// The reverse lookup, given to Write. The map is keyed by identifier, so the names are searched
// one by one. When it answers false, the type is expected to be saved as an empty field.
bool TypeIdOf(const std::wstring& name, std::wstring& id)
{
    for (const auto& type : kTypeNames) {
        if (type.second == name) {
            id = type.first;
            return true;
        }
    }
    return false;
}

// One file and what Read must make of it. The rows are compared for each result, the two numbers
// only after a successful read.
struct ReadCase {
    const char* name;
    DirectoryKind kind;
    std::string content;  // UTF-8 here, 1251 in the file
    char separator;
    DirectoryReadResult result;
    Rows rows;
    // The width of the widest row, not of the first: rows of 3, 6 and 6 fields give 6. A file
    // without rows gives -1.
    int fieldCount;
    // The largest leading number among the first fields: "12", "abc" and "7x" count as 12, 0 and
    // 7, which gives 12. The Wares, WaresSN and Journal cases expect 0, because their first field
    // is a code and not an identifier.
    int highestId;
};

class ReadTest : public TempFolderTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(ReadTest, SplitsTrimsAndChecksTheLines)
{
    const ReadCase& c = GetParam();
    const std::wstring path = Path(L"directory.txt");
    WriteBytes(path, Ansi(c.content));
    CDirectoryFile file(c.kind);
    // A row left from before shows that Read replaces the rows and does not add to them, and that
    // a rejected file leaves none behind.
    file.Rows() = {{L"stale", L"row", L"left"}};

    EXPECT_EQ(file.Read(path, c.separator, TypeNameOf), c.result);
    EXPECT_EQ(file.Rows(), c.rows);
    if (c.result == DirectoryReadResult::Read) {
        EXPECT_EQ(file.FieldCount(), c.fieldCount);
        EXPECT_EQ(file.HighestId(), c.highestId);
    }
}

// Builds fields long enough to reach the reader's limit of 1023 bytes a piece. "1;x;" and 1019
// letters fill the first piece exactly, so the following ";b;c" is read as a line of its own, a
// row whose first field is empty.
std::string A(size_t count)
{
    return std::string(count, 'a');
}

// Three fields are the least a line may have, and one shorter line rejects the whole file,
// including the good rows before it. Longer lines keep their surplus fields, and short rows are
// not padded on reading: that happens only when they are saved.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTest,
    testing::Values(
        ReadCase{"empty_file", DirectoryKind::Employees, "", ';', DirectoryReadResult::Read, {}, -1, 0},
        ReadCase{"crlf_lf_and_trimming", DirectoryKind::Employees, "7; Иванов ;  12345 \r\n8;Пётр;\n", ';',
                 DirectoryReadResult::Read, {{L"7", L"Иванов", L"12345"}, {L"8", L"Пётр", L""}}, 3, 8},
        // what many editors and export tools write: one more line break at the end
        ReadCase{"empty_lines_are_no_records", DirectoryKind::Employees, "1;a;b\r\n\r\n2;c;d\r\n\n\r\n", ';',
                 DirectoryReadResult::Read, {{L"1", L"a", L"b"}, {L"2", L"c", L"d"}}, 3, 2},
        ReadCase{"journal_with_an_empty_line", DirectoryKind::Journal, "4601;1;5;7\r\n\r\n4602;2;5;7\r\n", ';',
                 DirectoryReadResult::Read, {{L"4601", L"1", L"5", L"7"}, {L"4602", L"2", L"5", L"7"}}, 4, 0},
        ReadCase{"two_fields_reject_the_file", DirectoryKind::Addresses, "1;a;b\n2;c\n", ';',
                 DirectoryReadResult::FormatError, {}, 0, 0},
        ReadCase{"operations_type_names", DirectoryKind::Operations, "5;3;Отгрузка\n 6;4 ;Приход;2;111;\n9;77;X;1;;\n",
                 ';', DirectoryReadResult::Read,
                 // the first two fields stand as they are: "4 " is no type
                 {{L"5", L"Расход", L"Отгрузка"}, {L" 6", kUnknown, L"Приход", L"2", L"111", L""},
                  {L"9", kUnknown, L"X", L"1", L"", L""}},
                 6, 9},
        ReadCase{"surplus_fields_kept", DirectoryKind::WaresSN, "4601;100;2;abc;extra\n4602;101;1;def\n", ';',
                 DirectoryReadResult::Read,
                 {{L"4601", L"100", L"2", L"abc", L"extra"}, {L"4602", L"101", L"1", L"def"}}, 5, 0},
        ReadCase{"ware_codes_are_no_identifiers", DirectoryKind::Wares, "100;Молоко;4601;\n", ';',
                 DirectoryReadResult::Read, {{L"100", L"Молоко", L"4601", L""}}, 4, 0},
        ReadCase{"identifiers_read_like_atoi", DirectoryKind::Documents, "12;a;b;c\nabc;d;e;f\n7x;g;h;i\n", ';',
                 DirectoryReadResult::Read,
                 {{L"12", L"a", L"b", L"c"}, {L"abc", L"d", L"e", L"f"}, {L"7x", L"g", L"h", L"i"}}, 4, 12},
        ReadCase{"comma_separator", DirectoryKind::Employees, "1,Иванов,123\n", ',', DirectoryReadResult::Read,
                 {{L"1", L"Иванов", L"123"}}, 3, 1},
        ReadCase{"comma_file_with_semicolons", DirectoryKind::Employees, "1,Иванов,123\n", ';',
                 DirectoryReadResult::FormatError, {}, 0, 0},
        // 1500 bytes arrive as 1023 + 477: a second piece without three fields is rejected
        ReadCase{"long_line_second_piece_rejected", DirectoryKind::Employees, "1;x;" + A(1496) + "\r\n", ';',
                 DirectoryReadResult::FormatError, {}, 0, 0},
        ReadCase{"long_line_second_piece_is_a_row", DirectoryKind::Employees, "1;x;" + A(1019) + ";b;c\r\n", ';',
                 DirectoryReadResult::Read,
                 {{L"1", L"x", std::wstring(1019, L'a')}, {L"", L"b", L"c"}}, 3, 1}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(DirectoryFile, MissingFileIsAnEmptyDirectory)
{
    CDirectoryFile file(DirectoryKind::Employees);
    file.Rows() = {{L"1", L"a", L"b"}};
    // A file that cannot be opened has its own result, which tells it from an empty one; the rows
    // and the field count are the same in both cases.
    EXPECT_EQ(file.Read(L"Z:\\no\\such\\folder\\_authors.ux4", ';', TypeNameOf), DirectoryReadResult::NotOpened);
    EXPECT_TRUE(file.Rows().empty());
    EXPECT_EQ(file.FieldCount(), -1);
}

// The saved bytes are given apart from the content because a save normalizes: line ends become CR
// LF, short rows are padded and some empty fields are dropped.
struct RoundTripCase {
    const char* name;
    DirectoryKind kind;
    std::string content;  // UTF-8 here, 1251 in the files
    std::string saved;
};

class RoundTripTest : public TempFolderTest, public testing::WithParamInterface<RoundTripCase> {};

// What the editor shows after reading is what it saves: the bytes on disk afterwards.
TEST_P(RoundTripTest, SavesWhatItRead)
{
    const RoundTripCase& c = GetParam();
    const std::wstring path = Path(L"directory.txt");
    WriteBytes(path, Ansi(c.content));
    CDirectoryFile file(c.kind);
    // Has to stop the test here: after a failed read there would be no rows, and the comparison of
    // the saved bytes would say nothing.
    ASSERT_EQ(file.Read(path, ';', TypeNameOf), DirectoryReadResult::Read);
    // Saves over the very file it was read from, so replacing an existing file is covered too.
    ASSERT_TRUE(file.Write(path, TypeIdOf));
    EXPECT_EQ(ReadBytes(path), Ansi(c.saved));
    // The name list shows that the save left no helper file in the folder.
    EXPECT_EQ(FileNames(), std::vector<std::wstring>{L"directory.txt"});
}

// The width of a saved line depends on the kind and on the widest row. An operation with 3 fields
// is written with 5, but with 7 when another row has 7: "2;3;c" becomes "2;3;c;;;;". The empty
// fourth field of a ware is dropped, unless the rows have a fifth field, which would otherwise
// move into its place.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundTripTest,
    testing::Values(
        RoundTripCase{"operations_short_line_known_type", DirectoryKind::Operations, "5;3;Отгрузка\n",
                      "5;3;Отгрузка;;\r\n"},
        RoundTripCase{"operations_unknown_type_saved_empty", DirectoryKind::Operations, "5;9;Отгрузка\n",
                      "5;;Отгрузка;;\r\n"},
        RoundTripCase{"operations_with_mode", DirectoryKind::Operations, "5;4;Приём;2;4600;list\r\n",
                      "5;4;Приём;2;4600;list\r\n"},
        RoundTripCase{"wares_empty_mode_dropped", DirectoryKind::Wares, "100;Молоко;4601;\n", "100;Молоко;4601\r\n"},
        RoundTripCase{"wares_surplus_keeps_empty_mode", DirectoryKind::Wares, "100;Молоко;4601;;\n101;Кефир;4602;;x5\n",
                      "100;Молоко;4601;;\r\n101;Кефир;4602;;x5\r\n"},
        RoundTripCase{"operations_seventh_field", DirectoryKind::Operations, "1;3;a;1;b;m;x7\n2;3;c\n",
                      "1;3;a;1;b;m;x7\r\n2;3;c;;;;\r\n"},
        RoundTripCase{"wares_sn_fifth_field", DirectoryKind::WaresSN, "4601;100;2;abc;extra\n4602;101;1;def\n",
                      "4601;100;2;abc;extra\r\n4602;101;1;def;\r\n"},
        RoundTripCase{"cyrillic_unchanged", DirectoryKind::DocumentPlan,
                      "15;Ёлка-ёжик;3;1;Подсказка «№1»\r\n16;ЭЮЯ эюя;0;2;\r\n",
                      "15;Ёлка-ёжик;3;1;Подсказка «№1»\r\n16;ЭЮЯ эюя;0;2;\r\n"},
        RoundTripCase{"empty_file_stays_empty", DirectoryKind::Addresses, "", ""}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

class WriteTest : public TempFolderTest {};

TEST_F(WriteTest, TextsTheCodePageLacksBecomeItsDefaultCharacter)
{
    CDirectoryFile file(DirectoryKind::Employees);
    // The second row is one field short, so the save also has to pad it: it comes out as "2;Ок;".
    // Each character missing from the code page becomes one question mark.
    file.Rows() = {{L"1", L"日本", L"x"}, {L"2", L"Ок"}};
    ASSERT_TRUE(file.Write(Path(L"_authors.ux4"), TypeIdOf));
    EXPECT_EQ(ReadBytes(Path(L"_authors.ux4")), Ansi("1;??;x\r\n2;Ок;\r\n"));
}

TEST_F(WriteTest, JournalAndEmptyPathAreRefused)
{
    // A journal can be read but not saved. The refusal must come before a file is created, which
    // the empty folder at the end proves.
    CDirectoryFile journal(DirectoryKind::Journal);
    journal.Rows() = {{L"4601", L"1", L"5"}};
    EXPECT_FALSE(journal.Write(Path(L"_journal.txt"), TypeIdOf));
    CDirectoryFile employees(DirectoryKind::Employees);
    EXPECT_FALSE(employees.Write(L"", TypeIdOf));
    EXPECT_TRUE(FileNames().empty());
}

TEST_F(WriteTest, FailedWriteLeavesTheOldFileWhole)
{
    const std::wstring path = Path(L"_authors.ux4");
    const std::string old = Ansi("1;Иванов;123\r\n2;Петров;456\r\n");
    WriteBytes(path, old);
    CDirectoryFile file(DirectoryKind::Employees);
    file.Rows() = {{L"3", L"Сидоров", L"789"}};

    // First way to fail: the folder of the target does not exist, so nothing can be created there.
    EXPECT_FALSE(file.Write(Path(L"missing\\_authors.ux4"), TypeIdOf));

    // Another program holds the file open without sharing it.
    const HANDLE lock = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Without a real lock the save below would succeed and the test would blame the wrong code.
    // The handle is closed again before the bytes are compared, since with share mode 0 the test
    // itself could not open the file.
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(file.Write(path, TypeIdOf));
    ::CloseHandle(lock);

    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(FileNames(), std::vector<std::wstring>{L"_authors.ux4"}) << "a temporary file was left behind";
}

// The rows go out line by line: the disk fills up after the first blocks of a large file
// have been written, and the earlier file stays as it was, with nothing left beside it.
TEST(DirectoryFile, DiskFullInTheMiddleOfALargeFileLeavesTheEarlierFileWhole)
{
    testing_support::FullDisk disk;
    // The disk depends on the machine; where it cannot be had the test is skipped and not failed.
    if (!disk.Available())
        GTEST_SKIP() << disk.Reason();
    const std::wstring path = disk.File(L"_wares.ux7");
    const std::string earlier = Ansi("100;Молоко;4601\r\n");
    WriteBytes(path, earlier);
    ASSERT_EQ(ReadBytes(path), earlier);
    // Reserves a known amount of space. The disk is filled around this file, and deleting it then
    // frees about 256 KiB: enough for a save to begin, too little for it to finish.
    const std::wstring room = disk.File(L"room");
    WriteBytes(room, std::string(256 * 1024, 'x'));
    // The reserve must really be on the disk in full, otherwise deleting it would free less and
    // the save might fail at its first block.
    ASSERT_EQ(ReadBytes(room).size(), 256u * 1024);
    ASSERT_TRUE(disk.Fill());
    ASSERT_TRUE(::DeleteFileW(room.c_str()));

    // Taken after the filling and the deletion, so that the two lists can differ only by what the
    // save leaves behind.
    const std::vector<std::wstring> before = testing_support::FilesIn(disk.File(L""));
    CDirectoryFile file(DirectoryKind::Wares);
    // A saved line takes 58 bytes, so the free 256 KiB hold roughly 4500 of the 20000 rows.
    for (int i = 0; i < 20000; ++i)  // about 1 MB, four times the room
        file.Rows().push_back({std::to_wstring(100000 + i), L"Кефир домашний Савушкин 2,5% 900 мл", L"4607001234567"});

    EXPECT_FALSE(file.Write(path, TypeIdOf));

    EXPECT_EQ(ReadBytes(path), earlier);
    EXPECT_EQ(testing_support::FilesIn(disk.File(L"")), before) << "a temporary file was left";
}

TEST_F(WriteTest, FailedLookupLeavesTheOldFileWhole)
{
    const std::wstring path = Path(L"_opers.ux3");
    const std::string old = Ansi("5;3;Отгрузка;1;4600\r\n");
    WriteBytes(path, old);
    CDirectoryFile file(DirectoryKind::Operations);
    file.Rows() = {{L"5", L"Расход", L"Отгрузка", L"1", L"4600", L""}, {L"6", L"Приход", L"Приём", L"1", L"", L""}};
    // Counts the calls so that the first row is looked up normally and the second one fails, when
    // the save is already under way.
    int lookups = 0;
    const OperationTypeLookup failing = [&lookups](const std::wstring& name, std::wstring& id) {
        // Both type names are known, so the exception is the only thing that can stop this save.
        if (++lookups == 2)
            throw std::runtime_error("the project database failed");
        return TypeIdOf(name, id);
    };

    // An exception from the lookup must reach the caller and not be turned into a plain false; the
    // old file has to survive it just the same.
    EXPECT_THROW(file.Write(path, failing), std::runtime_error);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(FileNames(), std::vector<std::wstring>{L"_opers.ux3"});
}

TEST_F(WriteTest, FieldsALineCannotCarryAreRefusedAndTheFileStays)
{
    const std::wstring path = Path(L"_authors.ux4");
    const std::string old = Ansi("1;Иванов;123\r\n");
    WriteBytes(path, old);
    // A semicolon would split the field in two on the next read, and a line break would end the
    // row early. Both halves of a line break are also tried alone.
    for (const wchar_t* field : {L"Иванов; И.И.", L"две\r\nстроки", L"перевод\n", L"возврат\r"}) {
        CDirectoryFile file(DirectoryKind::Employees);
        // The bad field stands in the second row, so a good row before it must not get into the
        // file either.
        file.Rows() = {{L"1", L"Петров", L"1"}, {L"2", field, L"2"}};
        EXPECT_FALSE(file.Write(path, TypeIdOf));
        EXPECT_EQ(ReadBytes(path), old);
    }
    EXPECT_EQ(FileNames(), std::vector<std::wstring>{L"_authors.ux4"});
}

// One file to import, the rows expected and, if it is refused, the reason and the line at fault.
struct ImportCase {
    const char* name;
    std::string bytes;  // exactly as in the file
    char separator;
    DirectoryReadResult result;
    Rows rows;
    ReadRefusal::Reason refusal;
    // Counted from 1 in the file itself, empty lines included; 0 when nothing was refused.
    int refusedLine;
};

class ImportTest : public TempFolderTest, public testing::WithParamInterface<ImportCase> {};

TEST_P(ImportTest, DecodesUnquotesAndRefusesWhatNoDirectoryCanHold)
{
    const ImportCase& c = GetParam();
    const std::wstring path = Path(L"import.csv");
    WriteBytes(path, c.bytes);
    CDirectoryFile file(DirectoryKind::Employees);
    EXPECT_EQ(file.Import(path, c.separator, TypeNameOf), c.result);
    // Compared after a refusal too: a good first line must not remain when the second one is
    // refused.
    EXPECT_EQ(file.Rows(), c.rows);
    EXPECT_EQ(file.Refusal().reason, c.refusal);
    EXPECT_EQ(file.Refusal().line, c.refusedLine);
}

const std::string kBom = "\xEF\xBB\xBF";

using Reason = ReadRefusal::Reason;

// Import accepts what Read does not interpret: UTF-8 with or without a mark, and quoted fields,
// where a doubled quote stands for one. The encoding is chosen for the text as a whole, so one
// valid UTF-8 pair among other 1251 bytes does not switch it. Fields that could not be saved are
// refused at once: directory files are separated by semicolons, so a semicolon within a field is
// an error even when the import is separated by commas.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportTest,
    testing::Values(
        ImportCase{"ansi_as_directory_files", Ansi("1;Иванов;123\r\n"), ';', DirectoryReadResult::Read,
                   {{L"1", L"Иванов", L"123"}}, Reason::None, 0},
        ImportCase{"utf8_with_mark", kBom + "1,Иванов,123\r\n2,Петров,456\r\n", ',', DirectoryReadResult::Read,
                   {{L"1", L"Иванов", L"123"}, {L"2", L"Петров", L"456"}}, Reason::None, 0},
        // what spreadsheet programs commonly save: UTF-8 without the mark
        ImportCase{"utf8_without_mark", "1;Петрова;123\r\n2;Ёлкин «мл.»;456\r\n", ';', DirectoryReadResult::Read,
                   {{L"1", L"Петрова", L"123"}, {L"2", L"Ёлкин «мл.»", L"456"}}, Reason::None, 0},
        // 1251 text whose bytes happen to hold a valid UTF-8 pair in one place stays 1251
        ImportCase{"ansi_that_is_not_utf8", "1;\xD0\x9F\xE5\xF2\xF0\xEE\xE2\xE0;123\r\n", ';',
                   DirectoryReadResult::Read, {{L"1", L"Рџетрова", L"123"}}, Reason::None, 0},
        ImportCase{"quotes_unquoted", "1,\"Smith, J. \"\"Jr\"\"\",\"42\"\r\n", ',', DirectoryReadResult::Read,
                   {{L"1", L"Smith, J. \"Jr\"", L"42"}}, Reason::None, 0},
        ImportCase{"quoted_empty_and_blank_around", "1; \"\" ;\"x\" \n", ';', DirectoryReadResult::Read,
                   {{L"1", L"", L"x"}}, Reason::None, 0},
        ImportCase{"empty_lines_skipped", "1;a;b\r\n\r\n2;c;d\r\n\r\n", ';', DirectoryReadResult::Read,
                   {{L"1", L"a", L"b"}, {L"2", L"c", L"d"}}, Reason::None, 0},
        ImportCase{"line_break_inside_quotes", "1,a,b\r\n2,\"Smith\r\n, J.\",42\r\n", ',',
                   DirectoryReadResult::FormatError, {}, Reason::OpenQuote, 2},
        ImportCase{"semicolon_in_a_comma_file", Ansi("1,Петров,1\r\n2,Иванов; И.И.,100\r\n"), ',',
                   DirectoryReadResult::FormatError, {}, Reason::Unwritable, 2},
        ImportCase{"semicolon_inside_quotes", "1;\"a;b\";3\n", ';', DirectoryReadResult::FormatError, {},
                   Reason::Unwritable, 1},
        ImportCase{"lone_carriage_return_in_a_field", "1;a\rb;3\n", ';', DirectoryReadResult::FormatError, {},
                   Reason::Unwritable, 1},
        // the line of the file, empty lines counted
        ImportCase{"different_field_counts", "1,a,b\r\n\r\n2,c\r\n", ',', DirectoryReadResult::FormatError, {},
                   Reason::TooFewFields, 3}),
    [](const testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

// ---- seeded random files (RELIABILITY_SEED repeats a run) ----

// Lines of pieces that break readers: separators alone, quotes, a CR alone, Ctrl-Z,
// NUL, a byte that code page 1251 lacks, long runs, empty lines, no last line feed.
std::string RandomDirectoryBytes(std::mt19937& random)
{
    static const char* const kPieces[] = {";", ",", "\"", "\r", "\x1A", std::string(1, '\0').c_str(), "\x98",
                                          " ", "12", "-7", "\xC8\xE2\xE0\xED\xEE\xE2", "x", "\"\"", ";;;;"};
    // One file in eight starts with the UTF-8 mark. The order of the random draws is part of what
    // a seed means: a draw added or moved here gives other files for the same seed.
    std::string bytes = random() % 8 == 0 ? "\xEF\xBB\xBF" : "";
    // From 0 to 11 lines; with 0 the file is empty or holds the mark alone.
    for (int lines = static_cast<int>(random() % 12); lines > 0; --lines) {
        switch (random() % 6) {
        case 0: break;  // an empty line
        // One character repeated 500 to 3499 times: a run of letters may be longer than the
        // reader's buffer, a run of semicolons gives a row with hundreds of empty fields.
        case 1: bytes += std::string(500 + random() % 3000, "a;"[random() % 2]); break;
        case 2: bytes += testing_support::RandomBytes(random, random() % 40); break;
        default:
            for (int pieces = static_cast<int>(random() % 12); pieces > 0; --pieces) {
                const std::size_t piece = random() % (sizeof(kPieces) / sizeof(kPieces[0]));
                // The NUL is built with an explicit length, because a string made from a character
                // pointer ends at the first NUL and would add nothing.
                bytes += piece == 5 ? std::string(1, '\0') : std::string(kPieces[piece]);
            }
        }
        bytes += random() % 3 == 0 ? "\n" : "\r\n";
    }
    // One file in four loses its last byte. After CR LF this leaves a lone CR at the end, after LF
    // a line without an end, and without any lines a mark cut short.
    if (!bytes.empty() && random() % 4 == 0)
        bytes.pop_back();
    return bytes;
}

// The length counts the line feed, also for a last line that has none: "ab\ncde" gives 3 and 4, so
// the answer is 4. Empty input gives 0.
std::size_t LongestLine(const std::string& bytes)
{
    std::size_t longest = 0;
    for (std::size_t start = 0; start < bytes.size();) {
        // For a last line without a line feed find gives npos, and the minimum turns that into the
        // end of the text.
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        longest = std::max(longest, end - start + 1);
        start = end + 1;
    }
    return longest;
}

// The kinds the random test draws from; one that is not listed here is not covered by it. Journal
// belongs here although it cannot be saved, because its refusal is checked as well.
const DirectoryKind kKinds[] = {DirectoryKind::Operations, DirectoryKind::Employees, DirectoryKind::Addresses,
                                DirectoryKind::Documents,  DirectoryKind::Wares,     DirectoryKind::WaresSN,
                                DirectoryKind::DocumentPlan, DirectoryKind::Journal};

// Read and import keep every row or none and never touch the file; what they keep can be
// saved by the grid editor and reads back as as many rows.
TEST_F(TempFolderTest, RandomFilesAreReadWhollyOrNotAtAllAndSaveBack)
{
    // The seed decides the whole run, so repeating it brings back the same sequence of files.
    const unsigned seed = testing_support::RunSeed("directory files and CSV imports");
    std::mt19937 random(seed);
    const std::wstring path = Path(L"random.txt");
    const std::wstring saved = Path(L"saved.txt");
    constexpr int kFiles = 3000;
    int kept = 0;
    for (int n = 0; n < kFiles; ++n) {
        const std::string bytes = RandomDirectoryBytes(random);
        const DirectoryKind kind = kKinds[random() % (sizeof(kKinds) / sizeof(kKinds[0]))];
        const char separator = random() % 2 ? ';' : ',';
        const bool import = random() % 2 == 0;
        SCOPED_TRACE("file " + std::to_string(n) + (import ? " imported" : " read") + ": " +
                     testing::PrintToString(bytes.substr(0, 200)));
        WriteBytes(path, bytes);
        CDirectoryFile file(kind);
        const DirectoryReadResult result =
            import ? file.Import(path, separator, TypeNameOf) : file.Read(path, separator, TypeNameOf);

        ASSERT_EQ(ReadBytes(path), bytes) << "the file was written";
        // The file was written just before, so this result would point to the test's folder and
        // not to the content.
        ASSERT_NE(result, DirectoryReadResult::NotOpened);
        if (result == DirectoryReadResult::FormatError) {
            EXPECT_TRUE(file.Rows().empty());
            EXPECT_NE(file.Refusal().reason, ReadRefusal::Reason::None);
            // A refusal has to name a line, and lines count from 1.
            EXPECT_GE(file.Refusal().line, 1);
            continue;
        }
        ++kept;
        // Works out apart from Write whether the rows can be saved. Read can keep fields that
        // cannot: with a comma as separator, for instance, a semicolon stays inside a field.
        bool writable = true;
        for (const CDirectoryFile::Row& row : file.Rows()) {
            // The field count is the width of the widest row, so no row may exceed it.
            ASSERT_LE(static_cast<int>(row.FieldCount()), file.FieldCount());
            for (const std::wstring& field : row)
                writable = writable && CDirectoryFile::IsWritable(field);
        }
        // Import refuses such fields itself, so whatever it keeps must be writable.
        if (import)
            EXPECT_TRUE(writable);
        ::DeleteFileW(saved.c_str());
        const bool written = file.Write(saved, TypeIdOf);
        // Checked in both directions: a save must succeed when each field is writable and the kind
        // is not Journal, and must fail otherwise.
        EXPECT_EQ(written, writable && kind != DirectoryKind::Journal);
        if (!written) {
            // The earlier copy was deleted before the save, so a file found here could only come
            // from the failed save.
            EXPECT_EQ(::GetFileAttributesW(saved.c_str()), INVALID_FILE_ATTRIBUTES) << "a failed save left a file";
            continue;
        }
        // A line longer than the reader's buffer comes back in pieces, as it was read.
        const std::string savedBytes = ReadBytes(saved);
        // The length is taken from the saved bytes and not from the input, since padding can make
        // a line longer than it was. A line cut into pieces could give more rows, or be rejected
        // for too few fields.
        if (LongestLine(savedBytes) >= CDirectoryLineReader::kDefaultBufferSize - 1)
            continue;
        // A new object, so that no rows of the first one can pass for rows read back. The
        // separator is a semicolon here whatever the input used, as that is what Write puts
        // between fields.
        CDirectoryFile again(kind);
        ASSERT_EQ(again.Read(saved, ';', TypeNameOf), DirectoryReadResult::Read)
            << testing::PrintToString(savedBytes.substr(0, 200));
        // Only the number of rows is compared, because the fields may rightly differ: short rows
        // come back padded.
        EXPECT_EQ(again.Rows().size(), file.Rows().size());
    }
    // The number kept tells how much of the run got past the reader; if it were close to zero, the
    // saving half would hardly have been tested.
    std::printf("directory files and CSV imports: %d files, %d kept\n", kFiles, kept);
}

}  // namespace
