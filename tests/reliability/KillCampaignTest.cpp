// The kill campaign: dravlink.exe ended by TerminateProcess at seeded random moments of
// each operation that writes files, the window ones driven as an operator would drive
// them. After each kill every file the operation touches must hold its earlier content or
// its new content whole, a project must pass SQLite's integrity check with the earlier or
// the new values, nothing but a temporary file (by name) may be left beside them, the
// terminal's journal is cleared only when the PC holds all of it, and the next start opens
// the project. RELIABILITY_SEED=n repeats a run; DRAV_FULL_SWEEP=1 runs every operation
// and kills it many times, the default run kills a few operations drawn with the seed once.
#include "Programs.h"
#include "RandomInput.h"
#include "TempFolder.h"
#include "util/CodePage.h"
#include "TermSim.h"
#include "settings/Settings.h"
#include "config/ConfigProject.h"
#include "resources/resource.h"
#include "sqlite/SQLiteConnection.h"
#include "sqlite/SQLiteException.h"
#include "sqlite/SQLiteFunctions.h"
#include "sqlite/SQLiteStatement.h"
#include "sqlite/SQLiteTable.h"

#include <windows.h>

#include <dlgs.h>
#include <tlhelp32.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace testing_support;
using SQLite3::CSQLiteConnection;
using SQLite3::CSQLiteException;
using SQLite3::CSQLiteStatement;
using SQLite3::CSQLiteTable;

// Kills per operation: at least 300 in all when the whole campaign runs.
constexpr int kFullKills = 24;
constexpr int kSampleKills = 1;
// Operations the default run takes, drawn anew in each run.
constexpr size_t kSampleOperations = 4;
constexpr unsigned long kWindowTimeoutMs = 60000;
const wchar_t kLoaderTitle[] = L"Программа обмена данными Dravlink";

std::string Utf8(const std::wstring& text)
{
    std::string bytes(text.size() * 3 + 1, '\0');
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0],
                                             static_cast<int>(bytes.size()), nullptr, nullptr);
    bytes.resize(static_cast<size_t>(length));
    return bytes;
}

bool Exists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring FolderOf(const std::wstring& path)
{
    return path.substr(0, path.find_last_of(L'\\'));
}

std::wstring NameOf(const std::wstring& path)
{
    return path.substr(path.find_last_of(L'\\') + 1);
}

// ---------------------------------------------------------------------------------------
// What a kill may leave

// The content of a file that may be absent.
using Content = std::optional<std::string>;

// Read as another program would, sharing even deletion so as not to hold up the program's
// replacement of the file; an open that fails while the file is being replaced is tried
// again.
Content ReadContent(const std::wstring& path)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
                return std::nullopt;
            ::Sleep(5);
            continue;
        }
        std::string bytes;
        char buffer[64 * 1024];
        DWORD read = 0;
        BOOL readable = TRUE;
        while ((readable = ::ReadFile(file, buffer, sizeof buffer, &read, nullptr)) && read > 0)
            bytes.append(buffer, read);
        ::CloseHandle(file);
        if (readable)
            return bytes;
        ::Sleep(5);
    }
    ADD_FAILURE() << "cannot read " << Utf8(path);
    return std::nullopt;
}

void PutContent(const std::wstring& path, const Content& content)
{
    if (content)
        WriteFileBytes(path, *content);
    else
        ::DeleteFileW(path.c_str());
}

// A project as the values of its tables, after SQLite has rolled back what a killed save
// left unfinished; nullopt when the file fails the integrity check. A file without tables
// (none, or one whose first save was cut short) counts as no project.
std::optional<std::string> ProjectValues(const std::wstring& path)
{
    if (!Exists(path))
        return std::string("no project");
    try {
        CSQLiteConnection database(L"sqlite_dll.dll");
        database.OpenConnection(path);
        database.Exec(L"PRAGMA busy_timeout = 5000");
        CSQLiteTable check;
        CSQLiteStatement(database, L"PRAGMA integrity_check").StepAll(check);
        if (check.rows.size() != 1 || check.rows[0].empty() || check.rows[0][0] != L"ok")
            return std::nullopt;
        CSQLiteTable tables;
        CSQLiteStatement(database, L"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")
            .StepAll(tables);
        if (tables.rows.empty())
            return std::string("no project");
        std::wstring values;
        for (const std::vector<std::wstring>& table : tables.rows) {
            CSQLiteTable rows;
            CSQLiteStatement(database, L"SELECT * FROM " + SQLite3::QuoteIdentifier(table[0]) + L" ORDER BY rowid")
                .StepAll(rows);
            values += L"[" + table[0] + L"]\n";
            for (const std::vector<std::wstring>& row : rows.rows) {
                for (const std::wstring& cell : row)
                    values += cell + L"\x1F";
                values += L"\n";
            }
        }
        return Utf8(values);
    } catch (const CSQLiteException&) {
        return std::nullopt;
    }
}

// A file an operation touches, with the two contents a kill may leave in it.
struct Watched {
    enum class Kind { Bytes, Project };
    std::wstring path;
    Kind kind = Kind::Bytes;
    Content earlier;  // put in place before each run
    Content updated;  // what an unkilled run leaves (read after the measured run)
    // A file each run makes anew (a working copy): its path as the run found it. Its
    // earlier content is what it holds when the command is given.
    const std::wstring* madeByRun = nullptr;

    Watched(std::wstring file, Kind what, Content before)
        : path(std::move(file)), kind(what), earlier(std::move(before))
    {
    }
    Watched(const std::wstring& runPath, Kind what) : kind(what), madeByRun(&runPath) {}
    std::wstring Path() const { return madeByRun ? *madeByRun : path; }
};

// The names a later run never takes for data: the temporary files of the replacements
// ("~dl" + 8 hex digits, "kv_" from GetTempFileName, with the rollback journal of a
// database being built there) and SQLite's rollback journal of a project, which the next
// open of the project plays back.
bool IsTemporaryName(const std::wstring& name)
{
    static const std::wregex temporary(L"(~dl[0-9a-f]{8}\\.tmp|kv_[0-9A-Fa-f]{1,4}\\.tmp(-journal)?|.*\\.kvc-journal)",
                                       std::regex::icase);
    return std::regex_match(name, temporary);
}

struct Tally {
    std::string operation;
    int kills = 0;
    int filesChecked = 0;
    int filesWhole = 0;
    int leftovers = 0;
};

std::vector<Tally>& Table()
{
    static std::vector<Tally> table;
    return table;
}

Tally& TallyOf(const std::string& operation)
{
    for (Tally& tally : Table())
        if (tally.operation == operation)
            return tally;
    Table().push_back(Tally{operation});
    return Table().back();
}

class PrintTable : public ::testing::Environment {
public:
    void TearDown() override
    {
        std::printf("\n%-40s %6s %14s %12s %14s\n", "operation", "kills", "files checked", "files whole",
                    "temp files left");
        Tally all{"all"};
        for (const Tally& tally : Table()) {
            std::printf("%-40s %6d %14d %12d %14d\n", tally.operation.c_str(), tally.kills, tally.filesChecked,
                        tally.filesWhole, tally.leftovers);
            all.kills += tally.kills;
            all.filesChecked += tally.filesChecked;
            all.filesWhole += tally.filesWhole;
            all.leftovers += tally.leftovers;
        }
        std::printf("%-40s %6d %14d %12d %14d\n", "all", all.kills, all.filesChecked, all.filesWhole, all.leftovers);
        std::fflush(stdout);
    }
};
const auto* const g_table = ::testing::AddGlobalTestEnvironment(new PrintTable);

// Checks every watched file after a kill (or a whole run) and what else lies beside them.
void CheckFiles(Tally& tally, const std::vector<Watched>& files, std::set<std::wstring> known,
                const std::string& moment)
{
    SCOPED_TRACE(moment);
    // The temporary folder of a run's own file holds other programs' files too.
    std::set<std::wstring> folders;
    for (const Watched& file : files) {
        if (file.madeByRun)
            continue;
        folders.insert(FolderOf(file.path));
        known.insert(NameOf(file.path));
    }
    // Stray files first: opening a project plays back (and removes) its journal.
    for (const std::wstring& folder : folders) {
        for (const std::wstring& name : FilesIn(folder)) {
            // The exchange log that every exchange appends to: a kill leaves its lines whole.
            if (name == L"exchange_log.csv") {
                const std::string log = ReadFileBytes(folder + L"\\" + name);
                EXPECT_TRUE(log.size() >= 2 && log.compare(log.size() - 2, 2, "\r\n") == 0)
                    << "the exchange log ends in a cut line";
                for (size_t at = 0, end; (end = log.find("\r\n", at)) != std::string::npos; at = end + 2)
                    EXPECT_EQ(std::count(log.begin() + at, log.begin() + end, ';'), 8)
                        << "a cut or mixed line in the exchange log: " << log.substr(at, end - at);
                continue;
            }
            if (known.count(name))
                continue;
            EXPECT_TRUE(IsTemporaryName(name)) << "left beside the files: " << Utf8(name);
            tally.leftovers += IsTemporaryName(name) ? 1 : 0;
        }
    }
    for (const Watched& file : files) {
        ++tally.filesChecked;
        bool whole = false;
        if (file.kind == Watched::Kind::Bytes) {
            const Content now = ReadContent(file.Path());
            whole = now == file.earlier || now == file.updated;
            EXPECT_TRUE(whole) << Utf8(file.Path()) << ": " << (now ? std::to_string(now->size()) : "no")
                               << " bytes, earlier " << (file.earlier ? std::to_string(file.earlier->size()) : "none")
                               << ", new " << (file.updated ? std::to_string(file.updated->size()) : "none");
        } else {
            const std::optional<std::string> now = ProjectValues(file.Path());
            whole = now && (*now == file.earlier || *now == file.updated);
            EXPECT_TRUE(whole) << Utf8(file.Path()) << (now ? ": values neither the earlier nor the new ones"
                                                          : ": fails the integrity check");
        }
        tally.filesWhole += whole ? 1 : 0;
    }
}

// The files in the folders of the watched ones.
std::set<std::wstring> FilesBeside(const std::vector<Watched>& files)
{
    std::set<std::wstring> names;
    for (const Watched& file : files) {
        if (file.madeByRun)
            continue;
        for (const std::wstring& name : FilesIn(FolderOf(file.path)))
            names.insert(name);
    }
    return names;
}

// Kill moments drawn from [0, duration].
std::vector<unsigned long> KillMoments(std::mt19937& random, unsigned long durationMs)
{
    std::vector<unsigned long> moments(static_cast<size_t>(SweepSize(kFullKills, kSampleKills)));
    for (unsigned long& moment : moments)
        moment = static_cast<unsigned long>(random() % (durationMs + 1));
    return moments;
}

unsigned Seed()
{
    static const unsigned seed = RunSeed("reliability_kill_campaign");
    return seed;
}

std::mt19937& Random()
{
    static std::mt19937 random(Seed());
    return random;
}

// Whether this run takes the operation of a test ("Suite.Name"): the full sweep takes
// every one the filter lets run, the default run a few of them drawn with the seed.
bool InThisRun(const std::string& test)
{
    static const std::set<std::string> chosen = [] {
        std::vector<std::string> tests;
        const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
        for (int s = 0; s < unit.total_test_suite_count(); ++s) {
            const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
            for (int t = 0; t < suite.total_test_count(); ++t) {
                if (suite.GetTestInfo(t)->should_run())
                    tests.push_back(std::string(suite.name()) + "." + suite.GetTestInfo(t)->name());
            }
        }
        const size_t all = tests.size();
        if (!FullSweep()) {
            std::mt19937 draw(Seed());
            std::shuffle(tests.begin(), tests.end(), draw);
            tests.resize(std::min(tests.size(), kSampleOperations));
        }
        std::printf("reliability_kill_campaign: %zu of %zu operations:", tests.size(), all);
        for (const std::string& name : tests)
            std::printf(" %s", name.c_str());
        std::printf("\n");
        std::fflush(stdout);
        return std::set<std::string>(tests.begin(), tests.end());
    }();
    return chosen.count(test) != 0;
}

// ---------------------------------------------------------------------------------------
// The program's windows, seen from outside

struct WindowSearch {
    DWORD process;
    std::function<bool(HWND)> matches;
    HWND found;
};

BOOL CALLBACK MatchTopLevel(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process == search->process && ::IsWindowVisible(window) && search->matches(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

std::wstring TextOf(HWND window)
{
    wchar_t text[1024] = {};
    ::GetWindowTextW(window, text, 1024);
    return text;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM parameter)
{
    reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(window);
    return TRUE;
}

std::vector<HWND> ChildrenOf(HWND window)
{
    std::vector<HWND> children;
    ::EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

bool IsClass(HWND window, const wchar_t* name)
{
    wchar_t className[64] = {};
    ::GetClassNameW(window, className, 64);
    return _wcsicmp(className, name) == 0;
}

// The file name field of a common open or save dialog: its edit (edt1), or the edit inside
// its combo box (cmb13).
HWND FileNameField(HWND dialog)
{
    const HWND edit = ::GetDlgItem(dialog, edt1);
    if (edit && IsClass(edit, L"Edit"))
        return edit;
    const HWND combo = ::GetDlgItem(dialog, cmb13);
    if (!combo)
        return nullptr;
    for (HWND child : ChildrenOf(combo)) {
        if (IsClass(child, L"Edit"))
            return child;
    }
    return nullptr;
}

// dravlink.exe started without keys: the loader window on the project of its settings.
class WindowProgram {
public:
    explicit WindowProgram(const std::wstring& program)
    {
        if (m_process.Start(program, L"", nullptr, nullptr, nullptr))
            m_loader = WaitFor([](HWND window) { return TextOf(window).find(kLoaderTitle) == 0; });
    }
    HWND Loader() const { return m_loader; }
    // The first visible window of the program whose title holds text.
    HWND WaitForTitle(const std::wstring& text) const
    {
        return WaitFor([&](HWND window) { return TextOf(window).find(text) != std::wstring::npos; });
    }
    // A message box (or any dialog) showing text.
    HWND WaitForMessage(const std::wstring& text, unsigned long timeoutMs = kWindowTimeoutMs) const
    {
        return WaitFor([&](HWND window) { return HoldsText(window, text); }, timeoutMs);
    }
    HWND FindMessage(const std::wstring& text) const
    {
        return WaitFor([&](HWND window) { return HoldsText(window, text); }, 0);
    }
    HWND WaitForFileDialog() const
    {
        const HWND dialog =
            WaitFor([](HWND window) { return IsClass(window, L"#32770") && FileNameField(window) != nullptr; });
        // The dialog fills its folder view after it shows.
        ::Sleep(300);
        return dialog;
    }
    // Posts what a click of the button (or menu item) sends.
    static void Press(HWND dialog, int id)
    {
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
    }
    // Types a path into a file dialog; Press(dialog, IDOK) then chooses it.
    static bool TypePath(HWND dialog, const std::wstring& path)
    {
        const HWND field = FileNameField(dialog);
        DWORD_PTR result = 0;
        return field && ::SendMessageTimeoutW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()),
                                              SMTO_ABORTIFHUNG, 5000, &result) != 0;
    }
    bool Running() const { return m_process.Running(); }
    DWORD Id() const { return m_process.Id(); }
    void Kill() { m_process.Kill(); }
    bool WaitForEnd(unsigned long timeoutMs)
    {
        DWORD code = 0;
        return m_process.Wait(timeoutMs, code);
    }

private:
    static bool HoldsText(HWND window, const std::wstring& text)
    {
        if (!IsClass(window, L"#32770"))
            return false;
        for (HWND child : ChildrenOf(window)) {
            if (TextOf(child).find(text) != std::wstring::npos)
                return true;
        }
        return false;
    }
    HWND WaitFor(const std::function<bool(HWND)>& matches, unsigned long timeoutMs = kWindowTimeoutMs) const
    {
        const ULONGLONG end = ::GetTickCount64() + timeoutMs;
        for (;;) {
            WindowSearch search{m_process.Id(), matches, nullptr};
            ::EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
            if (search.found || ::GetTickCount64() >= end || !m_process.Running())
                return search.found;
            ::Sleep(10);
        }
    }

    ChildProcess m_process;
    HWND m_loader = nullptr;
};

// ---------------------------------------------------------------------------------------
// The setting: a program folder with a project, its data files and a terminal

std::string WaresLines(int count, const std::wstring& name)
{
    std::string lines;
    for (int i = 1; i <= count; ++i)
        lines += std::to_string(100000 + i) + ";" + util::ToCodePage(name, 1251) + " " + std::to_string(i) + ";46" +
                 std::to_string(10000000000LL + i) + "\r\n";
    return lines;
}

class KillCampaign : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
        if (!InThisRun(std::string(test.test_suite_name()) + "." + test.name()))
            GTEST_SKIP() << "not in this run's sample";
        for (const wchar_t* file : {L"dravlink.exe", L"dravpush_pc.exe", L"sqlite_dll.dll", L"KorvanetFMT.db", L"telecom.dll"})
            ASSERT_TRUE(::CopyFileW((ProgramFolder() + file).c_str(), m_folder.File(file).c_str(), FALSE));
        ::CreateDirectoryW(m_folder.File(L"files").c_str(), nullptr);
        CConfigProject maker;
        ASSERT_TRUE(maker.OpenTemplate(m_folder.File(L"KorvanetFMT.db")));
        ASSERT_TRUE(maker.CreateProject(Project()));
        maker.Close();
        ASSERT_TRUE(settings::WriteText(Settings(), settings::kConfig, Project()));
        ASSERT_TRUE(settings::WriteText(Settings(), settings::kOverwriteJournal, L"1"));
        ASSERT_TRUE(settings::WriteText(m_folder.File(L"korvanet.ini"), settings::kSetEdit, L"1"));
        WriteFileBytes(DataFile(L"shop_opers.ux3"), util::ToCodePage(L"1;1;Приёмка;1;2001\r\n2;1;Отгрузка;1;2002\r\n", 1251));
        WriteFileBytes(DataFile(L"shop_wares.ux7"), WaresLines(20000, L"Молоко"));
    }

    std::wstring Program() const { return m_folder.File(L"dravlink.exe"); }
    std::wstring Project() const { return m_folder.File(L"shop.kvc"); }
    std::wstring Settings() const { return m_folder.File(L"dravlink.ini"); }
    std::wstring DataFile(const std::wstring& name) const { return m_folder.File(L"files\\" + name); }
    std::wstring TempFile(const std::wstring& name) const { return m_other.File(name); }

    // The working copies (kv_*.tmp in the temporary folder) that exist now.
    static std::set<std::wstring> WorkingCopies()
    {
        wchar_t folder[MAX_PATH + 1] = {};
        ::GetTempPathW(MAX_PATH + 1, folder);
        std::set<std::wstring> copies;
        for (const std::wstring& name : FilesIn(folder)) {
            if (name.rfind(L"kv_", 0) == 0)
                copies.insert(std::wstring(folder) + name);
        }
        return copies;
    }

    TempFolder m_folder;
    TempFolder m_other;
};

// ---------------------------------------------------------------------------------------
// The window operations

// One operation of the loader window or a window it opens. Each run starts the program on
// the earlier files, drives it up to the command (reach), gives the command (act) and
// either waits for its end (done) or kills the program after a drawn delay.
struct WindowOperation {
    std::string name;
    std::vector<Watched> files;
    std::function<bool(WindowProgram&)> reach;
    std::function<void(WindowProgram&)> act;
    std::function<bool(WindowProgram&)> done;
    std::function<void(DWORD process)> afterKill;  // waits for what the killed program started
    std::function<void()> afterRun;                // removes what the run made outside the watched files
};

class WindowKillCampaign : public KillCampaign {
protected:
    // A start after a kill shows the loader window on the project of the settings and
    // no error.
    void ExpectStartWorks(const WindowProgram& program, const std::string& after)
    {
        SCOPED_TRACE(after);
        const std::wstring config = settings::ReadText(Settings(), settings::kConfig, L"");
        EXPECT_FALSE(config.empty()) << "the settings name no project";
        EXPECT_NE(TextOf(::GetDlgItem(program.Loader(), IDC_DIRS_PROJECT_PATH)).find(NameOf(config)),
                  std::wstring::npos)
            << "the next start has no project";
        EXPECT_FALSE(program.FindMessage(L"Ошибка")) << "the next start shows an error";
    }

    void Campaign(WindowOperation& operation)
    {
        SCOPED_TRACE(operation.name);
        Tally& tally = TallyOf(operation.name);
        const auto prepare = [&] {
            for (const Watched& file : operation.files) {
                if (!file.madeByRun)
                    PutContent(file.path, file.earlier);
            }
        };
        // The earlier content of a project is compared by its values.
        prepare();
        std::vector<Watched> checked = operation.files;
        for (Watched& file : checked) {
            if (file.kind == Watched::Kind::Project && !file.madeByRun)
                file.earlier = ProjectValues(file.path);
        }
        const auto readNow = [](const Watched& file) {
            return file.kind == Watched::Kind::Project ? ProjectValues(file.Path()) : ReadContent(file.Path());
        };

        // One whole run gives the new content and the duration of the command.
        const std::set<std::wstring> present = FilesBeside(operation.files);
        unsigned long duration = 0;
        {
            WindowProgram program(Program());
            ASSERT_TRUE(program.Loader()) << "no loader window";
            ASSERT_TRUE(operation.reach(program));
            for (Watched& file : checked) {
                if (file.madeByRun)
                    file.earlier = readNow(file);
            }
            const ULONGLONG start = ::GetTickCount64();
            operation.act(program);
            const ULONGLONG end = start + kWindowTimeoutMs;
            while (!operation.done(program) && ::GetTickCount64() < end)
                ::Sleep(5);
            duration = static_cast<unsigned long>(::GetTickCount64() - start);
            ASSERT_LT(duration, kWindowTimeoutMs) << "the command did not end";
            for (Watched& file : checked) {
                file.updated = readNow(file);
                ASSERT_TRUE(file.updated) << "a whole run left a damaged project";
            }
            program.Kill();
        }
        if (operation.afterRun)
            operation.afterRun();
        std::printf("%s: the command took %lu ms\n", operation.name.c_str(), duration);

        // Each start after a kill is also the next start that must work.
        std::string lastKill;
        for (const unsigned long moment : KillMoments(Random(), duration)) {
            prepare();
            {
                WindowProgram program(Program());
                ASSERT_TRUE(program.Loader()) << "no loader window";
                if (!lastKill.empty())
                    ExpectStartWorks(program, "started after " + lastKill);
                ASSERT_TRUE(operation.reach(program));
                operation.act(program);
                ::Sleep(moment);
                program.Kill();
                if (operation.afterKill)
                    operation.afterKill(program.Id());
            }
            ++tally.kills;
            lastKill = "killed " + std::to_string(moment) + " ms after the command";
            CheckFiles(tally, checked, present, lastKill);
            if (operation.afterRun)
                operation.afterRun();
        }

        // The start after the last kill, beside what it left.
        WindowProgram next(Program());
        ASSERT_TRUE(next.Loader()) << "the next start shows no loader window";
        ExpectStartWorks(next, "started after " + lastKill);
        next.Kill();
        if (operation.afterRun)
            operation.afterRun();
    }

    // Opens the wares editor.
    static HWND OpenWares(WindowProgram& program)
    {
        WindowProgram::Press(program.Loader(), IDC_DIRS_EDIT_WARES);
        return program.WaitForTitle(L"Справочник товаров (шапка)");
    }

    // Opens the configurator; workingCopy: the copy it made, the one new since copiesBefore.
    static HWND OpenConfigurator(WindowProgram& program, const std::set<std::wstring>& copiesBefore,
                                 std::wstring& workingCopy)
    {
        WindowProgram::Press(program.Loader(), IDC_DIRS_CONFIG_EDITOR);
        const HWND configurator = program.WaitForTitle(L" - Korvanet конфигуратор");
        if (!configurator)
            return nullptr;
        std::vector<std::wstring> made;
        for (const std::wstring& copy : WorkingCopies()) {
            if (!copiesBefore.count(copy))
                made.push_back(copy);
        }
        EXPECT_EQ(made.size(), 1u) << "the working copy is not found";
        if (made.size() != 1)
            return nullptr;
        workingCopy = made[0];
        return configurator;
    }

    // Opens the configurator and its terminal menu dialog.
    static HWND OpenTerminalMenu(WindowProgram& program, const std::set<std::wstring>& copiesBefore,
                                 std::wstring& workingCopy)
    {
        const HWND configurator = OpenConfigurator(program, copiesBefore, workingCopy);
        if (!configurator)
            return nullptr;
        WindowProgram::Press(configurator, ID_KORVANET_TERMINAL_MENU);
        return program.WaitForTitle(L"Настройка меню терминала");
    }

    // Opens the configurator and makes an edit in its working copy, as its editors do:
    // a thousand parameter values, so that the save has something to write.
    static HWND OpenConfiguratorWithAnEdit(WindowProgram& program, const std::set<std::wstring>& copiesBefore)
    {
        std::wstring workingCopy;
        const HWND configurator = OpenConfigurator(program, copiesBefore, workingCopy);
        if (!configurator)
            return nullptr;
        try {
            CSQLiteConnection work(L"sqlite_dll.dll");
            work.OpenConnection(workingCopy);
            work.Exec(L"PRAGMA busy_timeout = 5000");
            work.Exec(L"BEGIN");
            CSQLiteStatement insert(work, L"INSERT INTO ParamsValue(OperTypeID, place_id, param_id, value) "
                                          L"VALUES(-1, 'kill', ?1, ?2)");
            for (int i = 0; i < 1000; ++i) {
                insert.BindText(1, L"p" + std::to_wstring(i));
                insert.BindText(2, std::wstring(200, L'a' + static_cast<wchar_t>(i % 26)));
                insert.StepAll();
            }
            work.Exec(L"COMMIT");
        } catch (const CSQLiteException&) {
            ADD_FAILURE() << "the working copy cannot be edited";
            return nullptr;
        }
        return configurator;
    }

    // Removes the working copies that killed runs left in the temporary folder.
    std::function<void()> RemoveNewWorkingCopies()
    {
        const std::set<std::wstring> before = WorkingCopies();
        return [before] {
            for (const std::wstring& copy : WorkingCopies()) {
                if (!before.count(copy))
                    ::DeleteFileW(copy.c_str());
            }
        };
    }
};

TEST_F(WindowKillCampaign, GridEditorSave)
{
    HWND grid = nullptr;
    WindowOperation save;
    save.name = "grid editor: Сохранить";
    save.files = {{DataFile(L"shop_wares.ux7"), Watched::Kind::Bytes, ReadContent(DataFile(L"shop_wares.ux7"))},
                  {DataFile(L"shop_opers.ux3"), Watched::Kind::Bytes, ReadContent(DataFile(L"shop_opers.ux3"))}};
    save.reach = [&](WindowProgram& program) {
        grid = OpenWares(program);
        if (grid)
            WindowProgram::Press(grid, IDC_GRID_ADD);
        return grid != nullptr;
    };
    save.act = [&](WindowProgram&) { WindowProgram::Press(grid, IDOK); };
    save.done = [](WindowProgram& program) { return program.FindMessage(L"Данные сохранены успешно!") != nullptr; };
    save.afterRun = RemoveNewWorkingCopies();
    Campaign(save);
}

TEST_F(WindowKillCampaign, GridEditorCsvImportThenSave)
{
    std::string csv = "\xEF\xBB\xBF";
    for (int i = 1; i <= 20000; ++i)
        csv += std::to_string(200000 + i) + ";\"" + Utf8(L"Кефир ") + std::to_string(i) + "\";46" +
               std::to_string(20000000000LL + i) + "\r\n";
    const std::wstring csvFile = TempFile(L"wares.csv");
    WriteFileBytes(csvFile, csv);

    HWND grid = nullptr;
    WindowOperation import;
    import.name = "grid editor: Импорт csv, Сохранить";
    import.files = {{DataFile(L"shop_wares.ux7"), Watched::Kind::Bytes, ReadContent(DataFile(L"shop_wares.ux7"))},
                    {csvFile, Watched::Kind::Bytes, csv}};
    import.reach = [&](WindowProgram& program) {
        grid = OpenWares(program);
        if (!grid)
            return false;
        WindowProgram::Press(grid, IDC_GRID_IMPORT);
        const HWND dialog = program.WaitForFileDialog();
        if (!dialog || !WindowProgram::TypePath(dialog, csvFile))
            return false;
        WindowProgram::Press(dialog, IDOK);
        const HWND imported = program.WaitForMessage(L"Импорт произведен успешно!");
        if (!imported)
            return false;
        WindowProgram::Press(imported, IDOK);
        return true;
    };
    import.act = [&](WindowProgram&) { WindowProgram::Press(grid, IDOK); };
    import.done = [](WindowProgram& program) { return program.FindMessage(L"Данные сохранены успешно!") != nullptr; };
    import.afterRun = RemoveNewWorkingCopies();
    Campaign(import);
}

TEST_F(WindowKillCampaign, ConfiguratorSave)
{
    // Each run's working copy is the one made since the test began (the runs' own are
    // removed after them).
    const std::set<std::wstring> copies = WorkingCopies();
    HWND configurator = nullptr;
    WindowOperation save;
    save.name = "configurator: Сохранить";
    save.files = {{Project(), Watched::Kind::Project, ReadContent(Project())},
                  {Settings(), Watched::Kind::Bytes, ReadContent(Settings())}};
    save.reach = [&](WindowProgram& program) {
        configurator = OpenConfiguratorWithAnEdit(program, copies);
        return configurator != nullptr;
    };
    save.act = [&](WindowProgram&) { WindowProgram::Press(configurator, ID_KORVANET_SAVE); };
    const std::optional<std::string> before = ProjectValues(Project());
    save.done = [&](WindowProgram&) {
        const std::optional<std::string> now = ProjectValues(Project());
        return now && now != before && !Exists(Project() + L"-journal");
    };
    save.afterRun = RemoveNewWorkingCopies();
    Campaign(save);
}

// "Сохранить как" under a new name: the data files are copied under the new project's
// names, the project is written, then the settings name it.
TEST_F(WindowKillCampaign, ConfiguratorSaveAs)
{
    const std::set<std::wstring> copies = WorkingCopies();
    // A long journal makes the copying of the data files take a while.
    std::string journal;
    for (int i = 0; i < 40000; ++i)
        journal += "46" + std::to_string(10000000000LL + i) + ";1;1;1;1;501;100;15.12.2026 10:00:00;\r\n";
    WriteFileBytes(DataFile(L"shop_journal.txt"), journal);
    const std::wstring saved = m_folder.File(L"store.kvc");
    HWND configurator = nullptr;
    WindowOperation saveAs;
    saveAs.name = "configurator: Сохранить как";
    saveAs.files = {{Project(), Watched::Kind::Project, ReadContent(Project())},
                    {saved, Watched::Kind::Project, std::nullopt},
                    {Settings(), Watched::Kind::Bytes, ReadContent(Settings())}};
    for (const wchar_t* name : {L"journal.txt", L"opers.ux3", L"wares.ux7"}) {
        saveAs.files.push_back({DataFile(std::wstring(L"shop_") + name), Watched::Kind::Bytes,
                                ReadContent(DataFile(std::wstring(L"shop_") + name))});
        saveAs.files.push_back({DataFile(std::wstring(L"store_") + name), Watched::Kind::Bytes, std::nullopt});
    }
    HWND dialog = nullptr;
    saveAs.reach = [&](WindowProgram& program) {
        configurator = OpenConfiguratorWithAnEdit(program, copies);
        if (!configurator)
            return false;
        WindowProgram::Press(configurator, ID_KORVANET_SAVE_AS);
        dialog = program.WaitForFileDialog();
        return dialog && WindowProgram::TypePath(dialog, saved);
    };
    saveAs.act = [&](WindowProgram&) { WindowProgram::Press(dialog, IDOK); };
    const Content settingsBefore = ReadContent(Settings());
    saveAs.done = [&](WindowProgram&) { return ReadContent(Settings()) != settingsBefore; };
    saveAs.afterRun = RemoveNewWorkingCopies();
    Campaign(saveAs);
}

// "Установить" another project: the settings name it once it is open.
TEST_F(WindowKillCampaign, OpenAnotherProject)
{
    const std::wstring other = m_folder.File(L"other.kvc");
    ASSERT_TRUE(::CopyFileW(Project().c_str(), other.c_str(), FALSE));
    HWND dialog = nullptr;
    WindowOperation open;
    open.name = "loader window: Установить";
    open.files = {{Settings(), Watched::Kind::Bytes, ReadContent(Settings())},
                  {Project(), Watched::Kind::Project, ReadContent(Project())},
                  {other, Watched::Kind::Project, ReadContent(other)}};
    open.reach = [&](WindowProgram& program) {
        WindowProgram::Press(program.Loader(), IDC_DIRS_CONFIG_OPEN);
        dialog = program.WaitForFileDialog();
        return dialog && WindowProgram::TypePath(dialog, other);
    };
    open.act = [&](WindowProgram&) { WindowProgram::Press(dialog, IDOK); };
    const Content settingsBefore = ReadContent(Settings());
    open.done = [&](WindowProgram&) { return ReadContent(Settings()) != settingsBefore; };
    open.afterRun = RemoveNewWorkingCopies();
    Campaign(open);
}

// The loader window's own setting: the journal's overwrite box.
TEST_F(WindowKillCampaign, OverwriteJournalSetting)
{
    WindowOperation setting;
    setting.name = "loader window: settings write";
    setting.files = {{Settings(), Watched::Kind::Bytes, ReadContent(Settings())}};
    setting.reach = [](WindowProgram&) { return true; };
    setting.act = [](WindowProgram& program) {
        ::PostMessageW(::GetDlgItem(program.Loader(), IDC_DIRS_OVERWRITE_JOURNAL), BM_CLICK, 0, 0);
    };
    const Content settingsBefore = ReadContent(Settings());
    setting.done = [&](WindowProgram&) { return ReadContent(Settings()) != settingsBefore; };
    setting.afterRun = RemoveNewWorkingCopies();
    Campaign(setting);
}

// "Экспорт конфигурации": the terminal database built beside the project.
TEST_F(WindowKillCampaign, DeviceDatabaseBuild)
{
    std::string operations;
    for (int i = 1; i <= 1000; ++i)
        operations += std::to_string(i) + ";1;" + util::ToCodePage(L"Операция ", 1251) + std::to_string(i) + ";1;" +
                      std::to_string(2000 + i) + "\r\n";
    WriteFileBytes(DataFile(L"shop_opers.ux3"), operations);
    const std::wstring database = m_folder.File(L"mainbase.db");
    HWND dialog = nullptr;
    WindowOperation build;
    build.name = "device database build (export)";
    build.files = {{database, Watched::Kind::Project, std::nullopt},
                   {Project(), Watched::Kind::Project, ReadContent(Project())},
                   {Settings(), Watched::Kind::Bytes, ReadContent(Settings())}};
    build.reach = [&](WindowProgram& program) {
        WindowProgram::Press(program.Loader(), IDC_DIRS_CONFIG_EXPORT);
        dialog = program.WaitForFileDialog();
        return dialog && WindowProgram::TypePath(dialog, database);
    };
    build.act = [&](WindowProgram&) { WindowProgram::Press(dialog, IDOK); };
    build.done = [](WindowProgram& program) {
        return program.FindMessage(L"БД конфигурации экспортирована успешно.") != nullptr;
    };
    build.afterRun = RemoveNewWorkingCopies();
    Campaign(build);
}

// The terminal menu's dialog: its menu emptied, then "OK" stores it in the working copy.
TEST_F(WindowKillCampaign, TerminalMenuSave)
{
    const std::set<std::wstring> copies = WorkingCopies();
    std::wstring workingCopy;
    HWND menu = nullptr;
    WindowOperation save;
    save.name = "terminal menu: OK";
    save.files = {{workingCopy, Watched::Kind::Project},
                  {Project(), Watched::Kind::Project, ReadContent(Project())},
                  {Settings(), Watched::Kind::Bytes, ReadContent(Settings())}};
    save.reach = [&](WindowProgram& program) {
        menu = OpenTerminalMenu(program, copies, workingCopy);
        if (!menu)
            return false;
        WindowProgram::Press(menu, IDC_CONFIG_MENU_REMOVE_ALL);
        return true;
    };
    save.act = [&](WindowProgram&) { WindowProgram::Press(menu, IDOK); };
    save.done = [&](WindowProgram&) { return !::IsWindow(menu); };
    save.afterRun = RemoveNewWorkingCopies();
    Campaign(save);
}

// The names dialog of the terminal menu: five new names, "OK" stores them in the working
// copy, and the menu, showing them, is stored again.
TEST_F(WindowKillCampaign, MenuNamesSave)
{
    const std::set<std::wstring> copies = WorkingCopies();
    std::wstring workingCopy;
    HWND menu = nullptr;
    HWND names = nullptr;
    WindowOperation save;
    save.name = "menu names: OK";
    save.files = {{workingCopy, Watched::Kind::Project},
                  {Project(), Watched::Kind::Project, ReadContent(Project())},
                  {Settings(), Watched::Kind::Bytes, ReadContent(Settings())}};
    save.reach = [&](WindowProgram& program) {
        menu = OpenTerminalMenu(program, copies, workingCopy);
        if (!menu)
            return false;
        WindowProgram::Press(menu, IDC_CONFIG_MENU_RENAME);
        const HWND question = program.WaitForMessage(L"Для редактирования имен нужно подтвердить");
        if (!question)
            return false;
        WindowProgram::Press(question, IDOK);
        names = program.WaitForTitle(L"Редактирование");
        if (!names)
            return false;
        int n = 0;
        for (const int edit : {IDC_CONFIG_ALIAS_OPERATIONS, IDC_CONFIG_ALIAS_EMPLOYEES, IDC_CONFIG_ALIAS_ADDRESSES,
                               IDC_CONFIG_ALIAS_DOCUMENTS, IDC_CONFIG_ALIAS_WARES}) {
            const std::wstring name = L"Пункт " + std::to_wstring(++n);
            DWORD_PTR result = 0;
            if (!::SendMessageTimeoutW(::GetDlgItem(names, edit), WM_SETTEXT, 0,
                                       reinterpret_cast<LPARAM>(name.c_str()), SMTO_ABORTIFHUNG, 5000, &result))
                return false;
        }
        return true;
    };
    save.act = [&](WindowProgram&) { WindowProgram::Press(names, IDOK); };
    // The menu dialog answers again once the names are stored and the menu with them.
    save.done = [&](WindowProgram&) {
        DWORD_PTR result = 0;
        return !::IsWindow(names) && ::SendMessageTimeoutW(menu, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) != 0;
    };
    save.afterRun = RemoveNewWorkingCopies();
    Campaign(save);
}

// The dravpush_pc.exe that the killed program started, if it outlived it: the check waits
// for its end, as the files are its until then.
void WaitForUpdaterOf(DWORD parent)
{
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    std::vector<DWORD> updaters;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID == parent && _wcsicmp(entry.szExeFile, L"dravpush_pc.exe") == 0)
            updaters.push_back(entry.th32ProcessID);
    }
    ::CloseHandle(snapshot);
    for (const DWORD id : updaters) {
        const HANDLE updater = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, id);
        if (!updater)
            continue;
        if (::WaitForSingleObject(updater, kWindowTimeoutMs) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "dravpush_pc.exe did not end";
            ::TerminateProcess(updater, 1);
        }
        ::CloseHandle(updater);
    }
}

// "Загрузить в терминал", "Загрузка": the terminal database built into a temporary file
// and delivered to the terminal by dravpush_pc.exe. The terminal's database is its
// earlier one or the new one, never a part.
TEST_F(WindowKillCampaign, ConfigurationLoad)
{
    TempFolder simulatorFolder;
    // Back from its restart into the update program at once.
    TermSim terminal(simulatorFolder, "restart_ms=50\n");
    ASSERT_TRUE(terminal.Listening());
    ASSERT_TRUE(settings::WriteText(Settings(), settings::kPort, terminal.PortText()));
    ::CreateDirectoryW(terminal.StateFile(L"Application").c_str(), nullptr);
    ::CreateDirectoryW(terminal.StateFile(L"Application\\Pelvor").c_str(), nullptr);
    HWND dialog = nullptr;
    WindowOperation load;
    load.name = "loader window: Загрузить в терминал";
    // The terminal's earlier database: any other database will do.
    load.files = {{terminal.StateFile(L"Application\\Pelvor\\mainbase.db"), Watched::Kind::Project,
                   ReadContent(Project())},
                  {Project(), Watched::Kind::Project, ReadContent(Project())},
                  {Settings(), Watched::Kind::Bytes, ReadContent(Settings())}};
    load.reach = [&](WindowProgram& program) {
        WindowProgram::Press(program.Loader(), IDC_DIRS_CONFIG_LOAD);
        dialog = program.WaitForTitle(L"Загрузка конфигурационных файлов в терминал");
        return dialog != nullptr;
    };
    load.act = [&](WindowProgram&) { WindowProgram::Press(dialog, IDC_LOAD_CONFIG_START); };
    load.done = [](WindowProgram& program) {
        for (const wchar_t* failure : {L"Error! Cannot execute", L"Ошибка обновления", L"Конфигурация не была обновлена"}) {
            if (program.FindMessage(failure)) {
                ADD_FAILURE() << "a whole load failed: " << Utf8(failure);
                return true;
            }
        }
        return program.FindMessage(L"Загрузка новой конфигурации") != nullptr;
    };
    load.afterKill = WaitForUpdaterOf;
    load.afterRun = RemoveNewWorkingCopies();
    Campaign(load);
}

// ---------------------------------------------------------------------------------------
// The command-line operations, against the terminal simulator

class CommandLineKillCampaign : public KillCampaign {
protected:
    void StartTerminal()
    {
        m_terminal.reset();
        m_terminal = std::make_unique<TermSim>(m_simulatorFolder);
        ASSERT_TRUE(m_terminal->Listening());
        ASSERT_TRUE(settings::WriteText(Settings(), settings::kPort, m_terminal->PortText()));
    }

    // terminalFiles: the terminal's state put in place before each run; the terminal is
    // started anew for each run, as a killed link may leave it waiting.
    void Campaign(const std::string& name, const std::wstring& keys, std::vector<Watched> files,
                  const std::vector<std::pair<std::wstring, std::string>>& terminalFiles,
                  const std::function<void(const std::vector<Watched>&)>& checkTerminal = nullptr)
    {
        SCOPED_TRACE(name);
        Tally& tally = TallyOf(name);
        const auto start = [&](ChildProcess& run) {
            for (const Watched& file : files)
                PutContent(file.path, file.earlier);
            StartTerminal();
            for (const auto& [file, content] : terminalFiles)
                WriteFileBytes(m_terminal->StateFile(file), content);
            return run.Start(Program(), keys, nullptr, nullptr, nullptr);
        };
        const std::set<std::wstring> present = FilesBeside(files);

        unsigned long duration = 0;
        {
            ChildProcess run;
            ASSERT_TRUE(start(run));
            const ULONGLONG begin = ::GetTickCount64();
            DWORD code = 1;
            ASSERT_TRUE(run.Wait(120000, code));
            duration = static_cast<unsigned long>(::GetTickCount64() - begin);
            ASSERT_EQ(code, 0u) << "a whole run failed";
        }
        for (Watched& file : files)
            file.updated = ReadContent(file.path);
        if (checkTerminal)
            checkTerminal(files);
        std::printf("%s: a whole run took %lu ms\n", name.c_str(), duration);

        for (const unsigned long moment : KillMoments(Random(), duration)) {
            {
                ChildProcess run;
                ASSERT_TRUE(start(run));
                ::Sleep(moment);
                run.Kill();
            }
            ++tally.kills;
            CheckFiles(tally, files, present, "killed " + std::to_string(moment) + " ms after the start");
            if (checkTerminal)
                checkTerminal(files);
        }

        // The next run, beside what the last kill left, does the whole operation and takes
        // the leftovers away.
        for (const Watched& file : files)
            PutContent(file.path, file.earlier);
        StartTerminal();
        for (const auto& [file, content] : terminalFiles)
            WriteFileBytes(m_terminal->StateFile(file), content);
        const ProgramRun next = RunProgram(Program(), keys, 120000);
        EXPECT_TRUE(next.finished);
        EXPECT_EQ(next.exitCode, 0u) << "the next run failed";
        for (const Watched& file : files) {
            EXPECT_TRUE(ReadContent(file.path) == file.updated) << Utf8(file.path);
            for (const std::wstring& left : FilesIn(FolderOf(file.path)))
                EXPECT_FALSE(IsTemporaryName(left)) << "still there after the next run: " << Utf8(left);
        }
    }

    TempFolder m_simulatorFolder;
    std::unique_ptr<TermSim> m_terminal;
};

// The journal with the terminal's clearing after it ("/c"): the terminal's journal may be
// empty only when the PC holds all of it.
class JournalKillCampaign : public CommandLineKillCampaign {
protected:
    void JournalCampaign(bool overwrite)
    {
        std::string terminalJournal;
        std::string downloaded;
        for (int i = 0; i < 1500; ++i) {
            const std::string line =
                "46" + std::to_string(10000000000LL + i) + ";1;1;1;1;501;100;15.12.2026 10:00:00;";
            terminalJournal += line + "\n";
            downloaded += line + "\r\n";
        }
        const std::string earlier = util::ToCodePage(L"4601234567893;2;1;1;1;501;100;14.12.2026 10:00:00;\r\n", 1251);
        const std::wstring journal = DataFile(L"journal.txt");
        ASSERT_TRUE(settings::WriteText(Settings(), settings::kOverwriteJournal, overwrite ? L"1" : L"0"));
        const std::string whole = overwrite ? downloaded : earlier + downloaded;
        const auto terminalKeepsOrPcHoldsAll = [&](const std::vector<Watched>&) {
            const std::string onTheTerminal = ReadFileBytes(m_terminal->StateFile(L"journal.txt"));
            if (onTheTerminal.empty())
                EXPECT_EQ(ReadContent(journal), Content(whole)) << "the terminal was cleared without the whole journal";
            else
                EXPECT_EQ(onTheTerminal, terminalJournal);
        };
        Campaign(overwrite ? "/j journal.txt /c, overwrite on" : "/j journal.txt /c, overwrite off",
                 L"/j journal.txt /c", {{journal, Watched::Kind::Bytes, earlier}}, {{L"journal.txt", terminalJournal}},
                 terminalKeepsOrPcHoldsAll);
        EXPECT_EQ(ReadContent(journal), Content(whole));
    }
};

TEST_F(JournalKillCampaign, OverwriteOn)
{
    JournalCampaign(true);
}

TEST_F(JournalKillCampaign, OverwriteOff)
{
    JournalCampaign(false);
}

TEST_F(CommandLineKillCampaign, InfoTableDownload)
{
    std::string info;
    for (int i = 0; i < 2000; ++i)
        info += std::to_string(i) + ";" + Utf8(L"Строка справки ") + std::to_string(i) + "\n";
    const std::wstring file = DataFile(L"info.txt");
    Campaign("/q info.txt -r", L"/q info.txt -r",
             {{file, Watched::Kind::Bytes, util::ToCodePage(L"0;Прежняя таблица\r\n", 1251)}}, {{L"info.txt", info}});
}

TEST_F(CommandLineKillCampaign, Identification)
{
    Campaign("/i /x", L"/i /x",
             {{DataFile(L"id_term.txt"), Watched::Kind::Bytes, util::ToCodePage(L"Программа: прежняя\r\n", 1251)},
              {DataFile(L"errors.txt"), Watched::Kind::Bytes, util::ToCodePage(L"5;Прежний отчет;\r\n", 1251)}},
             {});
}

}  // namespace
