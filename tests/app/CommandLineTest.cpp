/*
 * Tests the command line within the test process, without a terminal: RecordingExchanges turns
 * each exchange into a line of text and answers with a code set beforehand. A table of argument
 * lists is run through CCommandLine, and the result, the calls in their order, the report path and
 * the help boxes are compared. The project paths are shared by the whole process, so the tests
 * that use them call SetProjectPaths before they copy Paths() into a command line. The tests at
 * the end write real files and compare their bytes.
 */
#include "FullDisk.h"
#include "TempFolder.h"
#include "app/CommandLine.h"
#include "settings/Paths.h"
#include "app/ResultReport.h"
#include "framework/MessageBox.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The data folder that belongs to the project C:\shop\main.kvc. It need not exist: the table's one
// row with /i fails in the exchange, before there is anything to write.
const std::wstring kDataFolder = L"C:\\shop\\files\\";

std::wstring Describe(const FilterSet& f)
{
    // Keeps "no filters" apart from an active set whose values are all empty, which would read o0
    // e0 a0 d0 w'' b''.
    if (!f.active)
        return L"none";
    // All six fields are written, also those not given: o=5 with b=123 reads o5 e0 a0 d0 w''
    // b'123'.
    std::wostringstream out;
    out << L"o" << f.operation << L" e" << f.employee << L" a" << f.address << L" d" << f.document << L" w'"
        << f.ware << L"' b'" << f.barcode << L"'";
    return out.str();
}

std::wstring Describe(const SelectionSet& s)
{
    std::wostringstream out;
    const std::pair<const wchar_t*, const SelectionSet::Value*> values[] = {
        {L"o", &s.operation}, {L"e", &s.employee}, {L"a", &s.address}, {L"d", &s.document}};
    for (const auto& value : values)
        if (value.second->given)
            out << value.first << value.second->id << L" ";
    return out.str();
}

std::wstring Relative(const std::wstring& path)
{
    // A path outside the data folder gets a question mark and stays whole, so a file name resolved
    // against the wrong folder cannot match an expected call.
    return path.compare(0, kDataFolder.size(), kDataFolder) == 0 ? path.substr(kDataFolder.size()) : L"?" + path;
}

// Records every exchange with the files it is handed, and answers with set codes.
class RecordingExchanges : public ITerminalExchanges {
public:
    std::vector<std::wstring> calls;
    std::map<std::wstring, int> codes;  // exchange name -> result code
    std::wstring uploadDiagnostic = L"ответ терминала";
    std::wstring identity;

    int IdentifyTerminal(const std::wstring& port, std::wstring& identificationText) override
    {
        // Handed out even when the code set for "identify" is a failure; a caller has to go by the
        // code.
        identificationText = identity;
        return Record(L"identify", port);
    }
    int UploadDirectories(const std::wstring& port, const ProjectFiles& p, const CPendingUploadSet& pending,
                          std::wstring& diagnostic) override
    {
        // The order of this table, not that of the keys, decides the order in the recorded text:
        // /w w.ux7 ws.ux8 /d d.ux6 is recorded as "upload d.ux6 w.ux7 ws.ux8".
        const std::pair<DirectoryKind, const std::wstring*> rows[] = {
            {DirectoryKind::Operations, &p.operationsPath},   {DirectoryKind::Employees, &p.employeesPath},
            {DirectoryKind::Addresses, &p.addressesPath},     {DirectoryKind::Documents, &p.documentsPath},
            {DirectoryKind::Wares, &p.waresPath},             {DirectoryKind::WaresSN, &p.waresSnPath},
            {DirectoryKind::DocumentPlan, &p.documentPlanPath}, {DirectoryKind::InfoTable, &p.infoTablePath}};
        std::wstring what = L"upload";
        for (const auto& row : rows)
            if (pending.IsSet(row.first))
                what += L" " + Relative(*row.second);
        // Set on success as well, so a test that cares about the text has to set the code too.
        diagnostic = uploadDiagnostic;
        return Record(what, port);
    }
    int DownloadJournal(const std::wstring& port, const std::wstring& journalPath, bool withIds, bool countOnly,
                        const FilterSet& filters, bool overwrite) override
    {
        // The first word is also the key into codes, so counting and downloading can be given
        // different results. The overwrite flag becomes 0 or 1.
        return Record(std::wstring(countOnly ? L"count " : L"journal ") + Relative(journalPath) +
                          (withIds ? L" ids" : L"") + L" [" + Describe(filters) + L"] overwrite=" +
                          std::to_wstring(overwrite),
                      port);
    }
    int SetJournalFilters(const std::wstring& port, const FilterSet& filters) override
    {
        return Record(L"filters [" + Describe(filters) + L"]", port);
    }
    int ClearJournal(const std::wstring& port) override { return Record(L"clear", port); }
    int SetCurrentSelection(const std::wstring& port, const SelectionSet& selection) override
    {
        return Record(L"select " + Describe(selection), port);
    }
    int DownloadInfoTable(const std::wstring& port, const std::wstring& infoTablePath) override
    {
        return Record(L"info " + Relative(infoTablePath), port);
    }

private:
    int Record(const std::wstring& call, const std::wstring& port)
    {
        // COM5 is the port the tests use as the one from the settings, and it is left out. Another
        // port is appended, so "clear port=USB" shows that /p took effect.
        calls.push_back(port == L"COM5" ? call : call + L" port=" + port);
        // The name ends at the first space: "select o7 e3 " gives "select". A call without a
        // space, such as "clear", is taken whole.
        const std::wstring name = call.substr(0, call.find(L' '));
        auto code = codes.find(name);
        return code == codes.end() ? 0 : code->second;
    }
};

std::vector<std::wstring> Arguments(std::initializer_list<const wchar_t*> keys)
{
    // The program's own name comes first, as in argv; the keys begin after it.
    std::vector<std::wstring> arguments = {L"dravlink.exe"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    return arguments;
}

struct KeysCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    std::vector<const wchar_t*> keys;
    std::map<std::wstring, int> codes;  // exchange results other than 0
    // 100 for a key whose parameters are wrong or missing, 105 for an argument that is no known
    // key; otherwise 0 or the code of the exchange that failed.
    int result;
    // In the order they were made. Exchanges done before a later error stay in the list: /c
    // followed by an unknown word gives "clear" and 105.
    std::vector<std::wstring> calls;
    const wchar_t* report;  // relative to the data folder; nullptr: none
    // Help ends the run with 0 and drops an upload that was still waiting.
    bool help;
};

// Found by googletest when it prints a parameter; without it a failure would show the raw bytes of
// the structure.
void PrintTo(const KeysCase& c, std::ostream* out)
{
    *out << c.name;
}

class CommandLineKeysTest : public ::testing::TestWithParam<KeysCase> {};

TEST_P(CommandLineKeysTest, RunsTheKeysInOrder)
{
    const KeysCase& c = GetParam();
    SetProjectPaths(L"C:\\shop\\main.kvc");
    int helpBoxes = 0;
    // Takes the place of the real message box, which would wait for a user. Caption and flags are
    // checked at the moment of the call, and the calls are counted.
    framework::SetMessageBoxResponder([&](HWND, const std::wstring&, const std::wstring& caption, UINT flags) {
        EXPECT_EQ(caption, L"Справка по параметрам командной строки");
        EXPECT_EQ(flags, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
        ++helpBoxes;
        return IDOK;
    });

    RecordingExchanges exchanges;
    exchanges.codes = c.codes;
    std::vector<std::wstring> arguments = {L"dravlink.exe"};
    arguments.insert(arguments.end(), c.keys.begin(), c.keys.end());
    // The four settings are the port, the overwrite flag, a function that says whether identifiers
    // are wanted, and the project's files. Without /p the exchanges must get COM5.
    CCommandLine commandLine(arguments, {L"COM5", 1, [] { return false; }, Paths()}, exchanges);

    EXPECT_EQ(commandLine.Run(), c.result);
    // The responder refers to helpBoxes, a local variable, so it must be removed before the test
    // returns.
    framework::SetMessageBoxResponder(nullptr);
    EXPECT_EQ(exchanges.calls, c.calls);
    EXPECT_EQ(commandLine.ReportPath(), c.report ? kDataFolder + c.report : L"");
    EXPECT_EQ(helpBoxes, c.help ? 1 : 0);
}

// Directory uploads wait and go out as one call after the last key; the other exchanges run where
// their key stands. Ports are settled beforehand: a faulty /p gives 100 with no call at all, while
// an unknown key stops the run only when it is reached. A /p in the place of a file name is that
// name. Filter letters may be of either case, the last value given wins, and a number is read up
// to the first character that does not fit: o=1 followed by o=-7x gives -7.
INSTANTIATE_TEST_SUITE_P(
    Keys, CommandLineKeysTest,
    ::testing::Values(
        KeysCase{"NothingFailsNoReport", {L"/c"}, {}, 0, {L"clear"}, nullptr, false},
        KeysCase{"JournalFirstUploadAfterwards",
                 {L"/x", L"/o", L"ops.ux3", L"/j"}, {}, 0,
                 {L"journal journal.txt [none] overwrite=1", L"upload ops.ux3"}, L"errors.txt", false},
        KeysCase{"DefaultJournalAndReportNames", {L"/j", L"/x"}, {}, 0, {L"journal journal.txt [none] overwrite=1"},
                 L"errors.txt", false},
        KeysCase{"UpperCaseKeyIsUnknown", {L"/o", L"ops.ux3", L"/J"}, {}, 105, {}, nullptr, false},
        KeysCase{"InfoTableWithoutFileName", {L"/x", L"/q"}, {}, 100, {}, L"errors.txt", false},
        KeysCase{"HelpStopsBeforeTheUpload", {L"/x", L"/o", L"ops.ux3", L"/h"}, {}, 0, {}, L"errors.txt", true},
        KeysCase{"QuestionMarkIsHelpToo", {L"/?", L"/c"}, {}, 0, {}, nullptr, true},
        KeysCase{"JournalFiltersNeedTheWord", {L"/j", L"out.txt", L"o=5"}, {}, 100, {}, nullptr, false},
        KeysCase{"JournalWithFilters",
                 {L"/j", L"filter:", L"o=5", L"b=123"}, {}, 0,
                 {L"journal journal.txt [o5 e0 a0 d0 w'' b'123'] overwrite=1"}, nullptr, false},
        KeysCase{"JournalFileAndFilters",
                 {L"/j", L"out.txt", L"filter:", L"W=молоко", L"o=1", L"o=-7x", L"/c"}, {}, 0,
                 {L"journal out.txt [o-7 e0 a0 d0 w'молоко' b''] overwrite=1", L"clear"}, nullptr, false},
        KeysCase{"FilterWordWithoutFilters", {L"/j", L"filter:"}, {}, 100, {}, nullptr, false},
        KeysCase{"FilterBeforeAKeyFails", {L"/j", L"filter:", L"/c"}, {}, 100, {}, nullptr, false},
        KeysCase{"CountTakesTheWordAsFileName", {L"/n", L"filter:", L"o=5"}, {}, 100, {}, nullptr, false},
        KeysCase{"CountDefaultName", {L"/n"}, {}, 0, {L"count j_count.txt [none] overwrite=1"}, nullptr, false},
        KeysCase{"FiltersCleared", {L"/f"}, {}, 0, {L"filters [none]"}, nullptr, false},
        KeysCase{"FiltersSet", {L"/f", L"e=3", L"d=44", L"/c"}, {}, 0,
                 {L"filters [o0 e3 a0 d44 w'' b'']", L"clear"}, nullptr, false},
        KeysCase{"FilterWithUnknownLetter", {L"/f", L"x=1"}, {}, 100, {}, nullptr, false},
        KeysCase{"SelectionRequired", {L"/s"}, {}, 100, {}, nullptr, false},
        KeysCase{"SelectionBeforeAKey", {L"/s", L"/c"}, {}, 100, {}, nullptr, false},
        KeysCase{"SelectionSet", {L"/s", L"o=7", L"e=3"}, {}, 0, {L"select o7 e3 "}, nullptr, false},
        KeysCase{"SelectionIgnoresWareAndBarcode", {L"/s", L"o=abc", L"w=1", L"B=2"}, {}, 0, {L"select o0 "},
                 nullptr, false},
        KeysCase{"SelectionListEndsAtAKey", {L"/s", L"o=1", L"/=2"}, {}, 105, {L"select o1 "}, nullptr, false},
        KeysCase{"InfoTableReadThenJournal",
                 {L"/q", L"info2.txt", L"/j"}, {}, 0,
                 {L"info info2.txt", L"journal journal.txt [none] overwrite=1"}, nullptr, false},
        KeysCase{"InfoTableUploadedWithTheDirectories",
                 {L"/q", L"", L"-s", L"/a", L"adr.ux5"}, {}, 0, {L"upload adr.ux5 info.txt"}, nullptr, false},
        KeysCase{"InfoTableBadMode", {L"/q", L"info.txt", L"-x"}, {}, 100, {}, nullptr, false},
        KeysCase{"ClearFailureEndsTheRun", {L"/o", L"a.ux3", L"/c", L"/j"}, {{L"clear", 3}}, 3, {L"clear"},
                 nullptr, false},
        KeysCase{"UploadFailureIsTheResult", {L"/e", L"e.ux4"}, {{L"upload", 203}}, 203, {L"upload e.ux4"},
                 nullptr, false},
        KeysCase{"SecondNamesOfDocumentsAndWares",
                 {L"/w", L"w.ux7", L"ws.ux8", L"/d", L"d.ux6", L"/x", L"r.txt"}, {}, 0,
                 {L"upload d.ux6 w.ux7 ws.ux8"}, L"r.txt", false},
        KeysCase{"DirectoryNameMayBeginWithSlash", {L"/o", L"/x"}, {}, 0, {L"upload /x"}, nullptr, false},
        KeysCase{"StrayArgumentIsUnknown", {L"/c", L"extra"}, {}, 105, {L"clear"}, nullptr, false},
        KeysCase{"IdentificationFailureStops", {L"/i", L"/c"}, {{L"identify", 4}}, 4, {L"identify"}, nullptr,
                 false},
        // /p: the port of the whole run, wherever it stands; the settings' port is COM5.
        KeysCase{"PortBeforeTheKeys",
                 {L"/p", L"tcp:127.0.0.1:7447", L"/c", L"/o", L"ops.ux3"}, {}, 0,
                 {L"clear port=tcp:127.0.0.1:7447", L"upload ops.ux3 port=tcp:127.0.0.1:7447"}, nullptr, false},
        KeysCase{"PortAfterTheImmediateKeysAppliesToThemToo",
                 {L"/x", L"/j", L"/n", L"c.txt", L"/c", L"/w", L"w.ux7", L"/p", L"USB"}, {}, 0,
                 {L"journal journal.txt [none] overwrite=1 port=USB", L"count c.txt [none] overwrite=1 port=USB",
                  L"clear port=USB", L"upload w.ux7 port=USB"},
                 L"errors.txt", false},
        KeysCase{"PortBetweenFilters",
                 {L"/j", L"filter:", L"o=5", L"/p", L"COM3", L"/f", L"b=1"}, {}, 0,
                 {L"journal journal.txt [o5 e0 a0 d0 w'' b''] overwrite=1 port=COM3",
                  L"filters [o0 e0 a0 d0 w'' b'1'] port=COM3"},
                 nullptr, false},
        KeysCase{"LastPortCounts", {L"/p", L"COM3", L"/c", L"/p", L"COM4"}, {}, 0, {L"clear port=COM4"}, nullptr,
                 false},
        KeysCase{"PortMissingAtTheEnd", {L"/c", L"/o", L"ops.ux3", L"/p"}, {}, 100, {}, nullptr, false},
        KeysCase{"PortMissingBeforeAKeyKeepsAnEarlierReport", {L"/x", L"r.txt", L"/c", L"/p", L"/j"}, {}, 100, {},
                 L"r.txt", false},
        KeysCase{"PortMissingBeforeTheReportKey", {L"/c", L"/p", L"/x"}, {}, 100, {}, nullptr, false},
        KeysCase{"PortEmpty", {L"/p", L"", L"/c"}, {}, 100, {}, nullptr, false},
        KeysCase{"PortAsADirectoryNameIsAName", {L"/o", L"/p", L"/c"}, {}, 0, {L"clear", L"upload /p"}, nullptr,
                 false},
        KeysCase{"PortAsAnInfoTableNameIsAName", {L"/q", L"/p", L"/c"}, {}, 0, {L"info /p", L"clear"}, nullptr,
                 false},
        KeysCase{"HelpBeforeAFaultyPort", {L"/h", L"/p"}, {}, 0, {}, nullptr, true},
        KeysCase{"UnknownKeyAfterThePort", {L"/p", L"COM3", L"/c", L"/J"}, {}, 105, {L"clear port=COM3"}, nullptr,
                 false}),
    [](const ::testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

TEST(CommandLineJournal, IdentifierOptionAndOverwriteSettingReachTheDownload)
{
    SetProjectPaths(L"C:\\shop\\main.kvc");
    RecordingExchanges exchanges;
    // The reverse of the table's settings, overwriting off and identifiers on, so each value is
    // seen to reach the call from the settings.
    CCommandLine commandLine(Arguments({L"/j"}), {L"USB", 0, [] { return true; }, Paths()}, exchanges);
    EXPECT_EQ(commandLine.Run(), 0);
    ASSERT_EQ(exchanges.calls.size(), 1u);
    EXPECT_EQ(exchanges.calls[0], L"journal journal.txt ids [none] overwrite=0 port=USB");
}

TEST(CommandLineUpload, DiagnosticTextOfTheUploadIsKept)
{
    SetProjectPaths(L"C:\\shop\\main.kvc");
    RecordingExchanges exchanges;
    // Fails only the upload. The text must then be available next to the code, because the report
    // needs both.
    exchanges.codes[L"upload"] = 203;
    exchanges.uploadDiagnostic = L"Нет данных";
    CCommandLine commandLine(Arguments({L"/o", L"ops.ux3", L"/x"}), {L"COM5", 1, nullptr, Paths()}, exchanges);
    EXPECT_EQ(commandLine.Run(), 203);
    EXPECT_EQ(commandLine.DiagnosticText(), L"Нет данных");
}

// The names after the keys replace the run's own files; the loader window's current
// project keeps its paths.
TEST(CommandLineFiles, TheRunEditsItsOwnFilesAndLeavesTheLoadersCurrentProjectAsItWas)
{
    SetProjectPaths(L"C:\\shop\\main.kvc");
    // A copy, so that a change to the shared paths during the run shows up as a difference.
    const ProjectFiles before = Paths();
    RecordingExchanges exchanges;
    // The identifier function is left empty here, and the journal call below has no "ids": an
    // empty function counts as no.
    CCommandLine commandLine(Arguments({L"/o", L"a", L"/j", L"b", L"/q", L"c", L"-r"}),
                             {L"COM5", 1, nullptr, Paths()}, exchanges);

    EXPECT_EQ(commandLine.Run(), 0);

    // None of the names has a question mark, so all three were placed in the data folder. The
    // upload of a comes last although its key is first; -r makes the table be read at once.
    EXPECT_EQ(exchanges.calls, (std::vector<std::wstring>{L"journal b [none] overwrite=1", L"info c", L"upload a"}));
    EXPECT_EQ(Paths().projectPath, before.projectPath);
    EXPECT_EQ(Paths().dataFolder, before.dataFolder);
    // Goes through all directory kinds, not only the two whose names the keys replaced.
    for (const DirectoryKindInfo& directory : Directories())
        EXPECT_EQ(Paths().PathOf(directory.kind), before.PathOf(directory.kind)) << static_cast<int>(directory.kind);
    // A fixed value, so the comparisons above cannot hold merely because both sides are empty. The
    // default name is built from the project's: main gives main_opers.ux3.
    EXPECT_EQ(Paths().operationsPath, L"C:\\shop\\files\\main_opers.ux3");
}

std::string ReadBytes(const std::wstring& path)
{
    // Binary mode keeps CR LF as it is in the file. A file that cannot be opened reads as empty,
    // so a missing file fails any comparison with text.
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string Windows1251(const std::wstring& text)
{
    // Windows-1251 has one byte for each character, so the text's length is also the size of the
    // result.
    std::string bytes(text.size(), '\0');
    ::WideCharToMultiByte(1251, 0, text.data(), static_cast<int>(text.size()), &bytes[0],
                          static_cast<int>(bytes.size()), nullptr, nullptr);
    return bytes;
}

class TempDataFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::CreateDirectoryW(m_folder.File(L"files").c_str(), nullptr);
        // Only the folder for the data is created; the project file itself is just a name from
        // which the paths are derived.
        SetProjectPaths(m_folder.File(L"проект.kvc"));
    }
    testing_support::TempFolder m_folder;
};

TEST_F(TempDataFolder, IdentificationFileIn1251WithoutFinalLineBreak)
{
    RecordingExchanges exchanges;
    // Line breaks come in as bare LF and must be CR LF in the file, including the empty lines,
    // with nothing added after the last line.
    exchanges.identity = L"Программа: Pelvor\nВерсия программы: 4.3.5.0\n\nТерминал: Т-100\nDeviceID: 00123"
                         L"\n\nВерсия telecom.dll: 1.0.0.0\nВерсия протокола telecom: 1";
    CCommandLine commandLine(Arguments({L"/i", L"терминал.txt"}), {L"COM5", 1, nullptr, Paths()}, exchanges);
    EXPECT_EQ(commandLine.Run(), 0);
    EXPECT_EQ(ReadBytes(Paths().dataFolder + L"терминал.txt"),
              Windows1251(L"Программа: Pelvor\r\nВерсия программы: 4.3.5.0\r\n\r\nТерминал: Т-100\r\nDeviceID: 00123"
                          L"\r\n\r\nВерсия telecom.dll: 1.0.0.0\r\nВерсия протокола telecom: 1"));
}

TEST_F(TempDataFolder, IdentificationFileThatCannotBeCreatedGives11)
{
    RecordingExchanges exchanges;
    // The folders in the name do not exist, so creating the file fails although the exchange
    // itself answered 0.
    CCommandLine commandLine(Arguments({L"/i", L"нет\\такой\\папки.txt"}), {L"COM5", 1, nullptr, Paths()}, exchanges);
    EXPECT_EQ(commandLine.Run(), 11);
}

TEST_F(TempDataFolder, ReportLineInWindows1251EndsWithCrLf)
{
    const std::wstring path = Paths().dataFolder + L"errors.txt";
    struct Case {
        int code;
        const wchar_t* diagnostic;
        const wchar_t* line;
    };
    // 203 and -1 both get the text for an unknown code, yet the number is written as it is. The
    // third field is the diagnostic, and the separator before it stays when it is empty.
    const Case cases[] = {
        {0, L"", L"0;Нет ошибок;\r\n"},
        {100, L"", L"100;Ошибка в параметрах командной строки Dravlink;\r\n"},
        {203, L"Нет данных", L"203;Неизвестный код ошибки;Нет данных\r\n"},
        {200, L"", L"200;Ошибка в формате справочника;\r\n"},
        {-1, L"", L"-1;Неизвестный код ошибки;\r\n"},
    };
    for (const Case& c : cases) {
        // One file is used for all rows, and some lines are shorter than the one before, so old
        // bytes left at the end would be noticed.
        ASSERT_TRUE(WriteWindows1251TextFile(path, ReportLine(c.code, c.diagnostic)));
        EXPECT_EQ(ReadBytes(path), Windows1251(c.line)) << c.code;
    }
}

TEST_F(TempDataFolder, LongReportLineIsWrittenWhole)
{
    const std::wstring path = Paths().dataFolder + L"errors.txt";
    // Makes a line of 13 + 3000 + 2 = 3015 bytes, so a short fixed buffer on the way would cut it.
    const std::wstring diagnostic(3000, L'Ж');
    ASSERT_TRUE(WriteWindows1251TextFile(path, ReportLine(0, diagnostic)));
    EXPECT_EQ(ReadBytes(path), Windows1251(L"0;Нет ошибок;" + diagnostic + L"\r\n"));
}

// Nothing of a report or identification file that cannot be written in full replaces the
// earlier one.
TEST(ReportFile, FullDiskLeavesTheEarlierFileWholeAndNoTemporaryFile)
{
    testing_support::FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << disk.Reason();
    const std::wstring path = disk.File(L"errors.txt");
    // The earlier report is written while there is still room. Its code 0 differs from the 11
    // written later, so a replacement could not go unnoticed.
    ASSERT_TRUE(WriteWindows1251TextFile(path, ReportLine(0, L"")));
    ASSERT_TRUE(disk.Fill());

    // One short line and one of more than 9000 bytes, so that both a small and a large write meet
    // the full disk.
    for (const std::wstring& diagnostic : {std::wstring(), std::wstring(9000, L'Ж')}) {
        EXPECT_FALSE(WriteWindows1251TextFile(path, ReportLine(11, diagnostic))) << diagnostic.size();
        EXPECT_EQ(ReadBytes(path), Windows1251(L"0;Нет ошибок;\r\n"));
    }
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(disk.File(L"*.tmp").c_str(), &found);
    // An invalid handle means no file matched. The text after << is evaluated only when the check
    // fails, and by then found holds the name of a file.
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "left behind: " << testing::PrintToString(std::wstring(found.cFileName));
    if (search != INVALID_HANDLE_VALUE)
        ::FindClose(search);
}

}  // namespace
