// The data generators of the link measurements: whole records in the formats the
// programs read, the vocabulary and randomness they promise, the same data for a seed.
#include "RealisticData.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

// Empty parts are kept, so "a;;b" split at ";" gives three parts, and a text without the separator
// comes back as its only part. A separator at the very end would add an empty last part, which is
// why the tests cut off the final line end before they split a file into lines.
std::vector<std::string> Split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + separator.size())
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

// The twelve leading digits weigh 1 and 3 in turn from the left, and the last digit must fill the
// sum up to a multiple of ten. For 1234567890128 the sum is 26 + 3 * 22 = 92, so the check digit
// is 8.
bool ValidEan13(const std::string& code)
{
    if (code.size() != 13 || code.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int sum = 0;
    for (std::size_t i = 0; i < 12; ++i)
        sum += (code[i] - '0') * (i % 2 ? 3 : 1);
    // The outer remainder turns 10 into 0 when the sum already is a multiple of ten.
    return (10 - sum % 10) % 10 == code[12] - '0';
}

// The first conversion only measures, the second one fills the text. With MB_ERR_INVALID_CHARS a
// malformed sequence makes the measured size 0 and so the result empty, which the journal test
// uses as its UTF-8 check.
std::wstring Decode(const std::string& bytes, unsigned codePage, DWORD flags = 0)
{
    const int size = ::MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), text.data(), size);
    return text;
}

TEST(RealisticData, TheSameSeedGivesTheSameDataAnotherSeedOtherData)
{
    // Both calls run in one process, so a generator that carried its random state over from call
    // to call would fail here.
    EXPECT_EQ(WaresDirectory(3, 500), WaresDirectory(3, 500));
    EXPECT_NE(WaresDirectory(3, 500), WaresDirectory(4, 500));
    EXPECT_EQ(TerminalJournal(3, 500, 100), TerminalJournal(3, 500, 100));
    EXPECT_NE(TerminalJournal(3, 500, 100), TerminalJournal(4, 500, 100));
    EXPECT_EQ(MixedFile(3, 100000), MixedFile(3, 100000));
    EXPECT_NE(MixedFile(3, 100000), MixedFile(4, 100000));
}

TEST(RealisticData, WaresAreWholeRecordsWithCyrillicNamesOfAFewHundredWordsAndEan13Barcodes)
{
    const std::string file = WaresDirectory(11, 20000);
    ASSERT_GE(file.size(), 2u);
    ASSERT_EQ(file.substr(file.size() - 2), "\r\n");
    const std::vector<std::string> lines = Split(file.substr(0, file.size() - 2), "\r\n");
    ASSERT_EQ(lines.size(), 20000u);
    const std::regex code("\\d{6}");
    // Two to four rouble digits, a point and two kopeck digits: "45.90" fits, "5.00" does not.
    const std::regex price("\\d{2,4}\\.\\d{2}");
    std::set<std::string> codes;
    std::set<std::wstring> words;
    std::size_t nameCharacters = 0;
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const std::vector<std::string> fields = Split(line, ";");
        // This has to stop the test, because the checks below index fields 0 to 4.
        ASSERT_EQ(fields.size(), 5u);
        EXPECT_TRUE(std::regex_match(fields[0], code));
        // insert reports false in second when the code is already in the set.
        EXPECT_TRUE(codes.insert(fields[0]).second) << "ware code twice";
        EXPECT_TRUE(ValidEan13(fields[2]));
        EXPECT_EQ(fields[3], "");
        EXPECT_TRUE(std::regex_match(fields[4], price));
        const std::wstring name = Decode(fields[1], 1251);
        // The range covers the 64 letters from А to я, which lie together in Unicode; Ё and ё are
        // outside it, but one letter within it is enough.
        EXPECT_TRUE(std::any_of(name.begin(), name.end(), [](wchar_t c) { return c >= L'А' && c <= L'я'; }));
        EXPECT_TRUE(std::none_of(name.begin(), name.end(), [](wchar_t c) { return c < L' '; }));
        nameCharacters += name.size();
        std::wistringstream split(name);
        for (std::wstring word; split >> word;)
            words.insert(word);
    }
    // Names as long as shops write them, out of a few hundred words (sizes count too).
    EXPECT_GT(nameCharacters / lines.size(), 25u);
    // The set holds distinct words over the 20000 names. A running number inside the names would
    // push it far above the upper limit, a handful of fixed names would leave it below the lower
    // one.
    EXPECT_GT(words.size(), 300u);
    EXPECT_LT(words.size(), 1000u);
}

TEST(RealisticData, JournalLinesAreScansOfTheWaresAtRisingTimes)
{
    const int wares = 300;
    std::map<std::string, std::string> codeOfBarcode;
    // Seed and number of wares must equal those given to TerminalJournal below, as the journal
    // refers to exactly that directory.
    const std::string waresFile = WaresDirectory(5, wares);
    for (const std::string& line : Split(waresFile.substr(0, waresFile.size() - 2), "\r\n")) {
        const std::vector<std::string> fields = Split(line, ";");
        codeOfBarcode[fields[2]] = fields[0];
    }
    const std::string journal = TerminalJournal(5, 20000, wares);
    ASSERT_EQ(journal.back(), '\n');
    const std::vector<std::string> lines = Split(journal.substr(0, journal.size() - 1), "\n");
    ASSERT_EQ(lines.size(), 20000u);
    EXPECT_FALSE(Decode(journal, CP_UTF8, MB_ERR_INVALID_CHARS).empty()) << "not UTF-8";
    // No leading zero, so "0" and an empty field are refused too.
    const std::regex number("[1-9]\\d*");
    const std::regex stamp("(\\d{2})\\.(\\d{2})\\.(\\d{4}) (\\d{2}):(\\d{2}):(\\d{2})");
    std::string previous;
    std::set<std::string> barcodes;
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const std::vector<std::string> fields = Split(line, ";");
        ASSERT_EQ(fields.size(), 9u);
        ASSERT_EQ(codeOfBarcode.count(fields[0]), 1u) << "not a barcode of the wares";
        EXPECT_EQ(fields[6], codeOfBarcode[fields[0]]);
        for (int i = 1; i <= 5; ++i)
            EXPECT_TRUE(std::regex_match(fields[i], number)) << "field " << i + 1;
        std::smatch time;
        ASSERT_TRUE(std::regex_match(fields[7], time, stamp));
        // Year first and fixed widths make the order of the strings the order of the times:
        // "31.12.2024 23:59:58" becomes "20241231235958". The comparison is strict, so two scans
        // within the same second fail; the empty start value lets the first line pass.
        const std::string sortable = time.str(3) + time.str(2) + time.str(1) + time.str(4) + time.str(5) + time.str(6);
        EXPECT_GT(sortable, previous);
        previous = sortable;
        barcodes.insert(fields[0]);
    }
    // With 300 wares, more than 270 different barcodes have to occur.
    EXPECT_GT(barcodes.size(), static_cast<std::size_t>(wares * 9 / 10)) << "scans spread over the wares";
}

TEST(RealisticData, AMixedFileIsHalfTextHalfRandomBytes)
{
    const std::size_t size = 1 << 20;
    const std::string file = MixedFile(9, size);
    ASSERT_EQ(file.size(), size);
    const std::string text = file.substr(0, size / 2);
    // The cast matters where char is signed: Cyrillic letters in Windows-1251 lie above 0x7F and
    // would otherwise compare as negative, below 0x20.
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 || c == '\r' || c == '\n';
    }));
    std::vector<std::size_t> counts(256);
    for (std::size_t i = size / 2; i < size; ++i)
        ++counts[static_cast<unsigned char>(file[i])];
    // 524288 random bytes over 256 values give a mean of 2048, and the limits become 1638 and
    // 2457. Chance scatters a count by about 45, so even random bytes stay well inside, while text
    // or a skewed generator does not.
    const std::size_t mean = size / 2 / 256;
    EXPECT_GT(*std::min_element(counts.begin(), counts.end()), mean * 8 / 10);
    EXPECT_LT(*std::max_element(counts.begin(), counts.end()), mean * 12 / 10);
}

}  // namespace
