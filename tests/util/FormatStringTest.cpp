/*
 * Checks that wide text, numbers and padding come out as on Windows, where %s takes a wide string
 * here.
 */
#include "util/FormatString.h"

#include <gtest/gtest.h>

TEST(FormatString, UsesTheWindowsConversions)
{
    EXPECT_EQ(FormatString(L"%s;%i;%u", L"Поле", -5, 7u), L"Поле;-5;7");
    EXPECT_EQ(FormatString(L"Поле #%i", 7), L"Поле #7");
    // A precision pads with zeros: 5 becomes 0005 and 3 becomes 03.
    EXPECT_EQ(FormatString(L"%4.4d%2.2d", 5, 3), L"000503");
    EXPECT_EQ(FormatString(L""), L"");
}

TEST(FormatString, TextHasExactlyTheNeededLength)
{
    const std::wstring longText(5000, L'я');
    const std::wstring text = FormatString(L"<%s>", longText.c_str());
    // 5000 letters and two brackets; the terminating null is not counted.
    EXPECT_EQ(text.size(), 5002u);
    EXPECT_EQ(text, L"<" + longText + L">");
}
