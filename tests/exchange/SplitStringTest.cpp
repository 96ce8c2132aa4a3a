/*
 * Checks how SplitString cuts a text at a separator, with one parameterised test that runs a table
 * of texts and expected pieces.
 */
#include "exchange/SplitString.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const wchar_t* text;
    wchar_t separator;
    std::vector<std::wstring> pieces;
};

class SplitStringTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitStringTest, SplitsAtEverySeparator)
{
    const SplitCase& c = GetParam();
    // The old entry shows that the list is replaced, not appended to, even for an empty text.
    std::vector<std::wstring> list = {L"left over"};
    SplitString(c.text, c.separator, list);
    EXPECT_EQ(list, c.pieces);
}

// Each separator adds a piece, so "a;b;" gives three; an empty text gives none.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitStringTest,
    ::testing::Values(SplitCase{L"a;b", L';', {L"a", L"b"}},
                      SplitCase{L"a;b;", L';', {L"a", L"b", L""}},
                      SplitCase{L";", L';', {L"", L""}},
                      SplitCase{L"", L';', {}},
                      SplitCase{L"no separator", L';', {L"no separator"}},
                      SplitCase{L"x;T-100;00123;", L';', {L"x", L"T-100", L"00123", L""}},
                      SplitCase{L";;a", L';', {L"", L"", L"a"}},
                      SplitCase{L"4.3.5.0", L'.', {L"4", L"3", L"5", L"0"}},
                      SplitCase{L"Скан;версия", L';', {L"Скан", L"версия"}}));

}  // namespace
