// The operator's guide as built into the program folder: its table of result codes is the
// program's own, so the two cannot drift apart.
#include "Programs.h"
#include "app/ResultReport.h"
#include "util/CodePage.h"
#include "util/OperatorGuide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Row = std::pair<std::wstring, std::wstring>;

// The ampersand comes last in the table, so "&amp;lt;" turns into "&lt;" and is not decoded a
// second time into "<".
std::wstring Unescaped(std::wstring text)
{
    const std::pair<const wchar_t*, const wchar_t*> entities[] = {
        {L"&lt;", L"<"}, {L"&gt;", L">"}, {L"&quot;", L"\""}, {L"&#x27;", L"'"}, {L"&amp;", L"&"}};
    for (const auto& [entity, character] : entities) {
        const std::wstring from = entity;
        // Searching on from at + 1 passes over the character just inserted, so "&amp;amp;" becomes
        // "&amp;" and no more.
        for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + 1))
            text.replace(at, from.size(), character);
    }
    return text;
}

// The rows of <table id="result-codes">, without its header row.
std::vector<Row> GuideCodeRows(const std::wstring& html)
{
    std::vector<Row> rows;
    const size_t start = html.find(L"<table id=\"result-codes\">");
    if (start == std::wstring::npos)
        return rows;
    const size_t end = html.find(L"</table>", start);
    const std::wstring open = L"<tr><td>", middle = L"</td><td>", close = L"</td></tr>";
    // npos is the largest size_t, so this condition also ends the loop when no row is left. If the
    // closing table tag is missing, end itself is npos and rows are read up to the end of the
    // text.
    for (size_t at = html.find(open, start); at < end; at = html.find(open, at + 1)) {
        const size_t first = at + open.size();
        const size_t split = html.find(middle, first);
        const size_t last = html.find(close, split);
        // A missing split makes last npos too. A row that is incomplete or closes beyond the table
        // ends the reading, and the row counts then differ.
        if (split == std::wstring::npos || last == std::wstring::npos || last > end)
            break;
        rows.emplace_back(Unescaped(html.substr(first, split - first)),
                          Unescaped(html.substr(split + middle.size(), last - split - middle.size())));
    }
    return rows;
}

TEST(OperatorGuide, ResultCodeTableIsTheProgramsOwn)
{
    const std::wstring path = testing_support::ProgramFolder() + kOperatorGuideFile;
    std::ifstream file(path.c_str(), std::ios::binary);
    ASSERT_TRUE(file) << "no guide at " << std::string(path.begin(), path.end());
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const std::vector<Row> guide = GuideCodeRows(util::FromCodePage(bytes.str(), CP_UTF8));

    std::vector<Row> program;
    for (const ResultCodeEntry& entry : ResultCodeTable())
        program.emplace_back(std::to_wstring(entry.code), entry.text);
    // The guide closes with a row for codes that ResultCodeTable does not list.
    program.emplace_back(L"любой другой", kUnknownResultCodeText);
    // Keeps a nearly empty table from agreeing with an equally empty guide.
    ASSERT_GT(program.size(), 30u);

    // Row by row, in UTF-8, so that a drift reads plainly.
    const auto shown = [](const std::vector<Row>& rows, size_t i) {
        return i < rows.size() ? util::ToCodePage(rows[i].first + L" " + rows[i].second, CP_UTF8) : "<none>";
    };
    EXPECT_EQ(guide.size(), program.size());
    for (size_t i = 0; i < std::max(guide.size(), program.size()); ++i)
        EXPECT_EQ(shown(guide, i), shown(program, i)) << "row " << i + 1;
}

}  // namespace
