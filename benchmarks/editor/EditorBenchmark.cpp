// The grid editor on wares files of 100,000 and 1,000,000 realistic lines (seeded), beside
// the directory file model alone. Each measurement runs in a process of its own, so that
// the peak memory is the editor's (or the model's) and nothing of the data generation:
//   model:  the model's read of the file, and its write of the same rows with one edit;
//   editor: the open from the loader window's button until the grid has painted its first
//           page; the scroll through the real window (pages at the top, jumps from top to
//           bottom, pages at the end, every step painted; DRAV_FULL_SWEEP=1 pages through
//           every row instead); one cell edit on the last row;
//           the save; the process's peak working set.
// Rounds alternate model and editor for each size, so both see the same load of the
// machine; the medians of the rounds are compared with the goals.
#include <windows.h>

#include <psapi.h>

#include "ModalScript.h"
#include "Programs.h"
#include "RandomInput.h"
#include "RealisticData.h"
#include "TempFolder.h"
#include "settings/Paths.h"
#include "settings/Settings.h"
#include "config/ConfigProject.h"
#include "framework/MessageBox.h"
#include "loader/DirectoryFile.h"
#include "loader/DirsDlg.h"
#include "resource.h"
#include "util/AtomicFile.h"

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const int kSizes[] = {100000, 1000000};
constexpr int kRounds = 3;
constexpr unsigned kDefaultSeed = 25;
constexpr int kJumps = 500;  // scroll positions from top to bottom
constexpr int kPagesAtEachEnd = 100;
// Paging through all 1,000,000 rows takes some 40,000 steps: only with DRAV_FULL_SWEEP=1.
const unsigned long kChildTimeoutMs = (testing_support::FullSweep() ? 180 : 15) * 60 * 1000;
const wchar_t kEditedName[] = L"Молоко отборное Изменено в редакторе 1 л";
const wchar_t kModelCopy[] = L"model_copy.ux7";
const wchar_t kProject[] = L"shop.kvc";

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double MegaBytes(SIZE_T bytes)
{
    return static_cast<double>(bytes) / (1024 * 1024);
}

PROCESS_MEMORY_COUNTERS Memory()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
    return counters;
}

// The machine's load average over the last minute (Wine shows the host's /proc as Z:).
std::string LoadAverage()
{
    std::ifstream file("Z:\\proc\\loadavg");
    std::string oneMinute;
    return file >> oneMinute ? oneMinute : std::string("unknown");
}

unsigned Seed()
{
    const char* text = std::getenv("EDITOR_BENCHMARK_SEED");
    return text && *text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : kDefaultSeed;
}

// Paths of the project in folder, as the loader window finds them.
void UseFolder(const std::wstring& folder)
{
    SetProgramPaths(folder + L"dravlink.exe");
    SetProjectPaths(folder + kProject);
}

// A project in folder with the loader's settings naming it, and its wares file.
bool PrepareFolder(const std::wstring& folder, unsigned seed, int rows)
{
    if (!::CreateDirectoryW(folder.c_str(), nullptr))
        return false;
    SetProgramPaths(folder + L"dravlink.exe");
    const std::wstring templatePath = folder + L"KorvanetFMT.db";
    if (!::CopyFileW((testing_support::ProgramFolder() + L"KorvanetFMT.db").c_str(), templatePath.c_str(), FALSE))
        return false;
    {
        CConfigProject project;
        if (!project.OpenTemplate(templatePath) || !project.CreateProject(folder + kProject))
            return false;
        project.Close();
    }
    CreateProjectFilesFolder(folder + kProject);
    settings::WriteText(Paths().loaderSettingsFile, settings::kConfig, folder + kProject);
    SetProjectPaths(folder + kProject);
    return WriteFileAtomically(Paths().waresPath, testing_support::WaresDirectory(seed, rows));
}

// Child: the model reads the file, takes the editor's edit and writes the rows beside it.
int RunModel(const std::wstring& folder)
{
    UseFolder(folder);
    CDirectoryFile model(DirectoryKind::Wares);
    auto start = Clock::now();
    const DirectoryReadResult read = model.Read(Paths().waresPath, ';', nullptr);
    const double readSeconds = Seconds(start, Clock::now());
    if (read != DirectoryReadResult::Read || model.Rows().empty())
        return 1;
    model.Rows().back().Set(1, kEditedName);
    start = Clock::now();
    const bool written = model.Write(folder + kModelCopy, nullptr);
    const double writeSeconds = Seconds(start, Clock::now());
    std::printf("read=%.4f write=%.4f rows=%zu peak=%.1f\n", readSeconds, writeSeconds, model.Rows().size(),
                MegaBytes(Memory().PeakWorkingSetSize));
    return written ? 0 : 1;
}

constexpr double kStall = 0.1;  // seconds: a step this long is seen as the window hanging

struct EditorFigures {
    double open = 0, scroll = 0, longestStep = 0, medianStep = 0, edit = 0, save = 0;
    double openWorkingSet = 0;
    int rows = 0, steps = 0, stalls = 0;
    bool edited = false;
};

// One scroll step of the real window, painted; its time.
template <typename Step>
double TimedStep(HWND grid, Step step)
{
    const auto from = Clock::now();
    step();
    ::UpdateWindow(grid);
    return Seconds(from, Clock::now());
}

void Scroll(HWND grid, EditorFigures& figures)
{
    std::vector<double> steps;
    auto record = [&](double seconds) {
        figures.scroll += seconds;
        steps.push_back(seconds);
    };
    const auto pageDown = [grid] { ::SendMessageW(grid, WM_VSCROLL, SB_PAGEDOWN, 0); };
    ListView_EnsureVisible(grid, 0, FALSE);
    ::UpdateWindow(grid);
    const int perPage = std::max(1, ListView_GetCountPerPage(grid));
    if (testing_support::FullSweep()) {
        // Until the last page shows, or a page no longer moves the window.
        for (int top = -1; ListView_GetTopIndex(grid) != top && ListView_GetTopIndex(grid) + perPage < figures.rows;) {
            top = ListView_GetTopIndex(grid);
            record(TimedStep(grid, pageDown));
        }
    } else {
        for (int i = 0; i < kPagesAtEachEnd; ++i)
            record(TimedStep(grid, pageDown));
        for (int i = 1; i <= kJumps; ++i) {
            const int row = static_cast<int>(static_cast<long long>(figures.rows - 1) * i / kJumps);
            record(TimedStep(grid, [grid, row] { ListView_EnsureVisible(grid, row, FALSE); }));
        }
        ListView_EnsureVisible(grid, std::max(0, figures.rows - 1 - perPage * kPagesAtEachEnd), FALSE);
        ::UpdateWindow(grid);
        for (int i = 0; i < kPagesAtEachEnd; ++i)
            record(TimedStep(grid, pageDown));
    }
    figures.steps = static_cast<int>(steps.size());
    figures.longestStep = *std::max_element(steps.begin(), steps.end());
    figures.medianStep = Median(steps);
    figures.stalls = static_cast<int>(std::count_if(steps.begin(), steps.end(), [](double s) { return s > kStall; }));
}

// A click on the name of the last row, the new text, the focus back to the grid (which
// stores the text as any focus loss does), the row painted anew.
void EditLastRow(HWND editor, HWND grid, EditorFigures& figures)
{
    const int row = figures.rows - 1;
    constexpr int kNameColumn = 2;
    const auto from = Clock::now();
    ListView_EnsureVisible(grid, row, FALSE);
    RECT rect{};
    ListView_GetSubItemRect(grid, row, kNameColumn, LVIR_LABEL, &rect);
    NMITEMACTIVATE click{};
    click.hdr.hwndFrom = grid;
    click.hdr.idFrom = IDC_GRID_LIST;
    click.hdr.code = NM_CLICK;
    click.iItem = row;
    click.iSubItem = kNameColumn;
    click.ptAction = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ::SendMessageW(editor, WM_NOTIFY, IDC_GRID_LIST, reinterpret_cast<LPARAM>(&click));
    const HWND cell = ::GetDlgItem(grid, IDC_INPLACE_EDIT);
    if (!cell)
        return;
    ::SetWindowTextW(cell, kEditedName);  // as pasted: the edit marks itself changed
    ::SendMessageW(cell, EM_SETMODIFY, TRUE, 0);
    ::SetFocus(grid);
    ::UpdateWindow(grid);
    figures.edit = Seconds(from, Clock::now());
    wchar_t text[256] = {};
    ListView_GetItemText(grid, row, kNameColumn, text, 256);
    figures.edited = std::wcscmp(text, kEditedName) == 0;
}

// Child: the editor opened from the loader window's button on the wares file.
int RunEditor(const std::wstring& folder)
{
    UseFolder(folder);
    int savedMessages = 0, otherMessages = 0;
    framework::SetMessageBoxResponder([&](HWND, const std::wstring& text, const std::wstring&, UINT) {
        ++(text == L"Данные сохранены успешно!" ? savedMessages : otherMessages);
        return IDOK;
    });
    EditorFigures figures;
    CDirsDlg loader(nullptr);
    testing_support::ModalScript inLoader([&] {
        Clock::time_point start;
        // A timer fires only once nothing is left to paint: the script starts when the
        // grid shows its first page.
        testing_support::ModalScript inEditor([&] {
            figures.open = Seconds(start, Clock::now());
            figures.openWorkingSet = MegaBytes(Memory().WorkingSetSize);
            const HWND editor = ::GetActiveWindow();
            const HWND grid = ::GetDlgItem(editor, IDC_GRID_LIST);
            figures.rows = ListView_GetItemCount(grid);
            if (figures.rows > 0) {
                Scroll(grid, figures);
                EditLastRow(editor, grid, figures);
            }
            const auto from = Clock::now();
            ::SendMessageW(::GetDlgItem(editor, IDOK), BM_CLICK, 0, 0);
            figures.save = Seconds(from, Clock::now());
            ::SendMessageW(::GetDlgItem(editor, IDCANCEL), BM_CLICK, 0, 0);
        }, 1);
        start = Clock::now();
        loader.SendDlgItemMessage(IDC_DIRS_EDIT_WARES, BM_CLICK);
        loader.EndDialog(IDCANCEL);
    });
    loader.DoModal();
    framework::SetMessageBoxResponder(nullptr);
    std::printf("open=%.4f scroll=%.4f steps=%d step=%.4f longest=%.4f stalls=%d edit=%.4f save=%.4f rows=%d "
                "openws=%.1f peak=%.1f edited=%d saved=%d other=%d\n",
                figures.open, figures.scroll, figures.steps, figures.medianStep, figures.longestStep, figures.stalls,
                figures.edit, figures.save,
                figures.rows, figures.openWorkingSet, MegaBytes(Memory().PeakWorkingSetSize), figures.edited ? 1 : 0,
                savedMessages, otherMessages);
    return figures.edited && savedMessages == 1 && otherMessages == 0 ? 0 : 1;
}

// "name=value" pairs of a child's line.
using Figures = std::map<std::string, double>;

bool RunChild(const wchar_t* mode, const std::wstring& folder, Figures& figures)
{
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const testing_support::ProgramRun run =
        testing_support::RunProgram(self, std::wstring(mode) + L" " + testing_support::Quote(folder), kChildTimeoutMs);
    figures.clear();
    size_t at = 0;
    while (at < run.output.size()) {
        const size_t equals = run.output.find('=', at);
        if (equals == std::string::npos)
            break;
        const size_t end = run.output.find_first_of(" \r\n", equals);
        figures[run.output.substr(at, equals - at)] = std::atof(run.output.substr(equals + 1, end - equals - 1).c_str());
        at = run.output.find_first_not_of(" \r\n", end);
    }
    if (!run.finished || run.exitCode != 0) {
        std::printf("  %ls run failed (exit %lu): %s%s\n", mode, run.exitCode, run.output.c_str(), run.errors.c_str());
        return false;
    }
    return true;
}

const char* Verdict(bool met)
{
    return met ? "met" : "MISSED";
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && std::wcscmp(argv[1], L"model") == 0)
        return RunModel(argv[2]);
    if (argc == 3 && std::wcscmp(argv[1], L"editor") == 0)
        return RunEditor(argv[2]);

    const unsigned seed = Seed();
    std::printf("Grid editor on realistic wares files (seed %u; EDITOR_BENCHMARK_SEED=n repeats another), "
                "medians of %d rounds; load average at the start %s\n",
                seed, kRounds, LoadAverage().c_str());
    testing_support::TempFolder folder;
    std::map<int, std::wstring> folders;
    for (int rows : kSizes) {
        folders[rows] = folder.Path() + L"\\" + std::to_wstring(rows) + L"\\";
        if (!PrepareFolder(folders[rows], seed, rows)) {
            std::printf("editor benchmark: the project with %d wares could not be made\n", rows);
            return 1;
        }
    }

    // Per size and figure, the values of the rounds.
    std::map<int, std::map<std::string, std::vector<double>>> values;
    bool sound = true;
    for (int round = 1; round <= kRounds; ++round) {
        for (int rows : kSizes) {
            Figures model, editor;
            sound = RunChild(L"model", folders[rows], model) && sound;
            sound = RunChild(L"editor", folders[rows], editor) && sound;
            UseFolder(folders[rows]);
            const bool sameFile = testing_support::ReadFileBytes(Paths().waresPath) ==
                                  testing_support::ReadFileBytes(folders[rows] + kModelCopy);
            sound = sameFile && editor["rows"] == rows && model["rows"] == rows && sound;
            std::printf("  round %d, %7d rows: model read %.3f s, write %.3f s, peak %.1f MB | editor rows %.0f, open "
                        "%.3f s, scroll %.3f s, edit %.3f s, save %.3f s, peak %.1f MB; saved file %s the model's\n",
                        round, rows, model["read"], model["write"], model["peak"], editor["rows"], editor["open"],
                        editor["scroll"], editor["edit"], editor["save"], editor["peak"],
                        sameFile ? "equals" : "DIFFERS FROM");
            for (const auto& figure : model)
                values[rows]["model " + figure.first].push_back(figure.second);
            for (const auto& figure : editor)
                values[rows][figure.first].push_back(figure.second);
        }
    }

    auto median = [&values](int rows, const char* name) { return Median(values[rows][name]); };
    const int small = kSizes[0], large = kSizes[1];
    std::printf("\n%-34s %14s %14s\n", "median", "100,000 rows", "1,000,000 rows");
    const struct {
        const char* label;
        const char* name;
        const char* unit;
    } kRows[] = {
        {"model read", "model read", "s"},
        {"editor open", "open", "s"},
        {"model write", "model write", "s"},
        {"editor save", "save", "s"},
        {"scroll, all steps", "scroll", "s"},
        {"scroll, median step", "step", "s"},
        {"scroll, longest step", "longest", "s"},
        {"scroll, steps over 0.1 s", "stalls", ""},
        {"edit on the last row", "edit", "s"},
        {"working set with the editor open", "openws", "MB"},
        {"peak working set, editor process", "peak", "MB"},
        {"peak working set, model process", "model peak", "MB"},
    };
    for (const auto& row : kRows)
        std::printf("%-34s %12.3f %s %12.3f %s\n", row.label, median(small, row.name), row.unit, median(large, row.name),
                    row.unit);
    if (testing_support::FullSweep())
        std::printf("scroll steps (every page from top to bottom): %.0f and %.0f\n", median(small, "steps"),
                    median(large, "steps"));
    else
        std::printf("scroll steps (%d pages at both ends, %d jumps top to bottom; DRAV_FULL_SWEEP=1 pages through "
                    "every row): %.0f and %.0f\n",
                    kPagesAtEachEnd, kJumps, median(small, "steps"), median(large, "steps"));

    const double openRatio = median(large, "open") / median(large, "model read");
    const double growth = median(large, "open") / median(small, "open");
    const double saveRatio = median(large, "save") / median(large, "model write");
    const double longest = median(large, "longest"), stalls = median(large, "stalls");
    const double edit = median(large, "edit");
    const double peak = median(large, "peak");
    std::printf("\ngoals at 1,000,000 rows\n");
    std::printf("  open / model read        %6.2f   (<= 2)      %s\n", openRatio, Verdict(openRatio <= 2));
    std::printf("  open 1,000,000 / 100,000 %6.2f   (<= 12)     %s\n", growth, Verdict(growth <= 12));
    std::printf("  save / model write       %6.2f   (<= 2)      %s\n", saveRatio, Verdict(saveRatio <= 2));
    std::printf("  longest scroll step      %6.3f s (<= %.1f s), %.0f steps longer  %s\n", longest, kStall, stalls,
                Verdict(longest <= kStall));
    std::printf("  edit on the last row     %6.3f s (<= %.1f s)  %s\n", edit, kStall, Verdict(edit <= kStall));
    std::printf("  peak working set         %6.1f MB (< 300 MB) %s\n", peak, Verdict(peak < 300));
    std::printf("load average at the end %s; the saved files equal the model's and every run reported its "
                "save: %s\n",
                LoadAverage().c_str(), sound ? "yes" : "NO");
    return sound ? 0 : 1;
}
