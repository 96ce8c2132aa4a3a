// The operator's guide as built into the program folder: its table of result codes is the
// program's own, so the two cannot drift apart, and what it says the program does after a
// failure is what the program does.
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

std::wstring BuiltGuide()
{
    const std::wstring path = testing_support::ProgramFolder() + kOperatorGuideFile;
    std::ifstream file(path.c_str(), std::ios::binary);
    EXPECT_TRUE(file) << "no guide at " << std::string(path.begin(), path.end());
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return util::FromCodePage(bytes.str(), CP_UTF8);
}

// The text of a section, from its heading to the next heading, on one line.
std::wstring Section(const std::wstring& html, const std::wstring& heading)
{
    const size_t start = html.find(L">" + heading + L"</h");
    if (start == std::wstring::npos)
        return std::wstring();
    const size_t end = html.find(L"<h", start + heading.size());
    std::wstring text;
    for (const wchar_t c : html.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start))
        if (c != L'\n' || (!text.empty() && text.back() != L' '))
            text += c == L'\n' ? L' ' : c;
    return text;
}

TEST(OperatorGuide, ResultCodeTableIsTheProgramsOwn)
{
    const std::vector<Row> guide = GuideCodeRows(BuiltGuide());

    std::vector<Row> program;
    for (const ResultCodeEntry& entry : ResultCodeTable())
        program.emplace_back(std::to_wstring(entry.code), entry.text);
    program.emplace_back(L"любой другой", kUnknownResultCodeText);
    ASSERT_GT(program.size(), 30u);

    // Row by row, in UTF-8, so that a drift reads plainly.
    const auto shown = [](const std::vector<Row>& rows, size_t i) {
        return i < rows.size() ? util::ToCodePage(rows[i].first + L" " + rows[i].second, CP_UTF8) : "<none>";
    };
    EXPECT_EQ(guide.size(), program.size());
    for (size_t i = 0; i < std::max(guide.size(), program.size()); ++i)
        EXPECT_EQ(shown(guide, i), shown(program, i)) << "row " << i + 1;
}

// A broken journal download leaves the earlier journal file byte for byte and sends no
// "004" (exchange_transfer_tests: JournalExchangeTest.FailureAtARandomLine..., overwrite on
// and off; app_tests: CommandLineRun.KilledJournalDownload...), and one with fewer lines
// than announced (12) writes nothing either (JournalExchangeTest.FewerLinesThanAnnounced...). Advice to delete the journal file before
// trying again would delete scans that the program kept.
TEST(OperatorGuide, WhatItSaysOfABrokenJournalDownloadIsWhatTheProgramDoes)
{
    struct Case {
        const wchar_t* heading;
        const wchar_t* says;
        const wchar_t* mustNotSay;
    };
    const Case cases[] = {
        {L"Если связь оборвалась", L"остаётся таким, каким был до выгрузки, байт в байт", L"удалите файл журнала"},
        {L"Если связь оборвалась", L"Файл журнала удалять <strong>не нужно</strong>", L"допишет журнал ещё раз"},
        {L"Связь оборвалась во время обмена", L"Оборванная выгрузка журнала не меняет файл журнала",
         L"удалите файл журнала"},
        {L"Связь оборвалась во время обмена", L"Файл журнала не удаляйте", L"окажется в файле дважды"},
        {L"Терминал не готов", L"файл журнала на компьютере не изменён", L"полученные строки записаны в файл"},
    };
    const std::wstring guide = BuiltGuide();
    for (const Case& c : cases) {
        const std::wstring section = Section(guide, c.heading);
        const std::string heading = util::ToCodePage(c.heading, CP_UTF8);
        ASSERT_FALSE(section.empty()) << "no section " << heading;
        EXPECT_NE(section.find(c.says), std::wstring::npos)
            << heading << " does not say: " << util::ToCodePage(c.says, CP_UTF8);
        EXPECT_EQ(section.find(c.mustNotSay), std::wstring::npos)
            << heading << " says: " << util::ToCodePage(c.mustNotSay, CP_UTF8);
    }
}

}  // namespace
