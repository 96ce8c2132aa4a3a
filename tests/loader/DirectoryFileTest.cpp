#include "TestFiles.h"
#include "loader/DirectoryFile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<CDirectoryFile::Row>;
const std::wstring kUnknown = CDirectoryFile::kUnknownOperationType;

// The operation types of a project: 3 "Расход", 4 "Приход".
const std::map<std::wstring, std::wstring> kTypeNames = {{L"3", L"Расход"}, {L"4", L"Приход"}};

bool TypeNameOf(const std::wstring& id, std::wstring& name)
{
    const auto found = kTypeNames.find(id);
    if (found == kTypeNames.end())
        return false;
    name = found->second;
    return true;
}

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

struct ReadCase {
    const char* name;
    DirectoryKind kind;
    std::string content;  // UTF-8 here, 1251 in the file
    char separator;
    DirectoryReadResult result;
    Rows rows;
    int fieldCount;
    int highestId;
};

class ReadTest : public TempFolderTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(ReadTest, SplitsTrimsAndChecksTheLines)
{
    const ReadCase& c = GetParam();
    const std::wstring path = Path(L"directory.txt");
    WriteBytes(path, Ansi(c.content));
    CDirectoryFile file(c.kind);
    file.Rows() = {{L"stale", L"row", L"left"}};

    EXPECT_EQ(file.Read(path, c.separator, TypeNameOf), c.result);
    EXPECT_EQ(file.Rows(), c.rows);
    if (c.result == DirectoryReadResult::Read) {
        EXPECT_EQ(file.FieldCount(), c.fieldCount);
        EXPECT_EQ(file.HighestId(), c.highestId);
    }
}

std::string A(size_t count)
{
    return std::string(count, 'a');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTest,
    testing::Values(
        ReadCase{"empty_file", DirectoryKind::Employees, "", ';', DirectoryReadResult::Read, {}, -1, 0},
        ReadCase{"crlf_lf_and_trimming", DirectoryKind::Employees, "7; Иванов ;  12345 \r\n8;Пётр;\n", ';',
                 DirectoryReadResult::Read, {{L"7", L"Иванов", L"12345"}, {L"8", L"Пётр", L""}}, 3, 8},
        ReadCase{"blank_line_rejects_the_file", DirectoryKind::Employees, "1;a;b\r\n\r\n2;c;d\r\n", ';',
                 DirectoryReadResult::FormatError, {}, 0, 0},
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
    EXPECT_EQ(file.Read(L"Z:\\no\\such\\folder\\_authors.ux4", ';', TypeNameOf), DirectoryReadResult::NotOpened);
    EXPECT_TRUE(file.Rows().empty());
    EXPECT_EQ(file.FieldCount(), -1);
}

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
    ASSERT_EQ(file.Read(path, ';', TypeNameOf), DirectoryReadResult::Read);
    ASSERT_TRUE(file.Write(path, TypeIdOf));
    EXPECT_EQ(ReadBytes(path), Ansi(c.saved));
    EXPECT_EQ(FileNames(), std::vector<std::wstring>{L"directory.txt"});
}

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
    file.Rows() = {{L"1", L"日本", L"x"}, {L"2", L"Ок"}};
    ASSERT_TRUE(file.Write(Path(L"_authors.ux4"), TypeIdOf));
    EXPECT_EQ(ReadBytes(Path(L"_authors.ux4")), Ansi("1;??;x\r\n2;Ок;\r\n"));
}

TEST_F(WriteTest, JournalAndEmptyPathAreRefused)
{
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

    EXPECT_FALSE(file.Write(Path(L"missing\\_authors.ux4"), TypeIdOf));

    // Another program holds the file open without sharing it.
    const HANDLE lock = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(file.Write(path, TypeIdOf));
    ::CloseHandle(lock);

    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(FileNames(), std::vector<std::wstring>{L"_authors.ux4"}) << "a temporary file was left behind";
}

TEST_F(WriteTest, FailedLookupLeavesTheOldFileWhole)
{
    const std::wstring path = Path(L"_opers.ux3");
    const std::string old = Ansi("5;3;Отгрузка;1;4600\r\n");
    WriteBytes(path, old);
    CDirectoryFile file(DirectoryKind::Operations);
    file.Rows() = {{L"5", L"Расход", L"Отгрузка", L"1", L"4600", L""}, {L"6", L"Приход", L"Приём", L"1", L"", L""}};
    int lookups = 0;
    const OperationTypeLookup failing = [&lookups](const std::wstring& name, std::wstring& id) {
        if (++lookups == 2)
            throw std::runtime_error("the project database failed");
        return TypeIdOf(name, id);
    };

    EXPECT_THROW(file.Write(path, failing), std::runtime_error);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(FileNames(), std::vector<std::wstring>{L"_opers.ux3"});
}

TEST_F(WriteTest, FieldsALineCannotCarryAreRefusedAndTheFileStays)
{
    const std::wstring path = Path(L"_authors.ux4");
    const std::string old = Ansi("1;Иванов;123\r\n");
    WriteBytes(path, old);
    for (const wchar_t* field : {L"Иванов; И.И.", L"две\r\nстроки", L"перевод\n", L"возврат\r"}) {
        CDirectoryFile file(DirectoryKind::Employees);
        file.Rows() = {{L"1", L"Петров", L"1"}, {L"2", field, L"2"}};
        EXPECT_FALSE(file.Write(path, TypeIdOf));
        EXPECT_EQ(ReadBytes(path), old);
    }
    EXPECT_EQ(FileNames(), std::vector<std::wstring>{L"_authors.ux4"});
}

struct ImportCase {
    const char* name;
    std::string bytes;  // exactly as in the file
    char separator;
    DirectoryReadResult result;
    Rows rows;
    int unwritableLine;
};

class ImportTest : public TempFolderTest, public testing::WithParamInterface<ImportCase> {};

TEST_P(ImportTest, DecodesUnquotesAndRefusesWhatNoDirectoryCanHold)
{
    const ImportCase& c = GetParam();
    const std::wstring path = Path(L"import.csv");
    WriteBytes(path, c.bytes);
    CDirectoryFile file(DirectoryKind::Employees);
    EXPECT_EQ(file.Import(path, c.separator, TypeNameOf), c.result);
    EXPECT_EQ(file.Rows(), c.rows);
    EXPECT_EQ(file.UnwritableLine(), c.unwritableLine);
}

const std::string kBom = "\xEF\xBB\xBF";

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportTest,
    testing::Values(
        ImportCase{"ansi_as_directory_files", Ansi("1;Иванов;123\r\n"), ';', DirectoryReadResult::Read,
                   {{L"1", L"Иванов", L"123"}}, 0},
        ImportCase{"utf8_with_mark", kBom + "1,Иванов,123\r\n2,Петров,456\r\n", ',', DirectoryReadResult::Read,
                   {{L"1", L"Иванов", L"123"}, {L"2", L"Петров", L"456"}}, 0},
        ImportCase{"quotes_unquoted", "1,\"Smith, J. \"\"Jr\"\"\",\"42\"\r\n", ',', DirectoryReadResult::Read,
                   {{L"1", L"Smith, J. \"Jr\"", L"42"}}, 0},
        ImportCase{"quoted_empty_and_blank_around", "1; \"\" ;\"x\" \n", ';', DirectoryReadResult::Read,
                   {{L"1", L"", L"x"}}, 0},
        ImportCase{"quote_open_at_line_end", "1,\"Smith\r\n, J.\",42\r\n", ',', DirectoryReadResult::FormatError, {},
                   0},
        ImportCase{"semicolon_in_a_comma_file", Ansi("1,Петров,1\r\n2,Иванов; И.И.,100\r\n"), ',',
                   DirectoryReadResult::FormatError, {}, 2},
        ImportCase{"semicolon_inside_quotes", "1;\"a;b\";3\n", ';', DirectoryReadResult::FormatError, {}, 1},
        ImportCase{"lone_carriage_return_in_a_field", "1;a\rb;3\n", ';', DirectoryReadResult::FormatError, {}, 1},
        ImportCase{"different_field_counts", "1,a,b\r\n2,c\r\n", ',', DirectoryReadResult::FormatError, {}, 0}),
    [](const testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

}  // namespace
