// The grid editor on a 100,000-line wares file, in one run beside the directory file
// model alone: the open from the loader window's button until the grid has painted its
// first page, against the model's read and split of the same file; the scroll to the
// last row; the save, against the model's write of the same rows. Each round measures
// both sides one after the other, so that they see the same load of the machine; the
// medians of the rounds are compared. Also the process's working-set growth while the
// editor is open.
#include <windows.h>

#include <psapi.h>

#include "ModalScript.h"
#include "Programs.h"
#include "TempFolder.h"
#include "app/Paths.h"
#include "app/Settings.h"
#include "config/ConfigProject.h"
#include "framework/MessageBox.h"
#include "loader/DirectoryFile.h"
#include "loader/DirsDlg.h"
#include "resource.h"

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 100000;
constexpr int kRounds = 3;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

SIZE_T WorkingSet()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
    return counters.WorkingSetSize;
}

void WriteWares(const std::wstring& path)
{
    std::ofstream file(path.c_str(), std::ios::binary);
    for (int i = 1; i <= kRows; ++i)
        file << (100000 + i) << ";\xD2\xEE\xE2\xE0\xF0 \xED\xEE\xEC\xE5\xF0 " << i << " (\xF3\xEF\xE0\xEA\xEE\xE2\xEA\xE0 12 \xF8\xF2.)"
             << ";4600000" << (100000 + i) << (i % 10 == 0 ? ";list" : "") << "\r\n";
}

struct Round {
    double modelRead = 0, modelWrite = 0, open = 0, scroll = 0, save = 0;
    double growthMb = 0;
    int rows = 0;
    bool saved = false;
};

Round MeasureRound(const std::wstring& waresPath, const std::wstring& modelCopy)
{
    Round round;
    CDirectoryFile model(DirectoryKind::Wares);
    auto start = Clock::now();
    model.Read(waresPath, ';', nullptr);
    round.modelRead = Seconds(start, Clock::now());
    start = Clock::now();
    model.Write(modelCopy, nullptr);
    round.modelWrite = Seconds(start, Clock::now());
    model = CDirectoryFile(DirectoryKind::Wares);

    CDirsDlg loader(nullptr);
    testing_support::ModalScript inLoader([&] {
        const SIZE_T before = WorkingSet();
        // A timer fires only once nothing is left to paint: the script starts when the
        // grid shows its first page.
        testing_support::ModalScript inEditor([&] {
            round.open = Seconds(start, Clock::now());
            const HWND editor = ::GetActiveWindow();
            const HWND grid = ::GetDlgItem(editor, IDC_GRID_LIST);
            round.rows = ListView_GetItemCount(grid);
            auto from = Clock::now();
            ListView_EnsureVisible(grid, round.rows - 1, FALSE);
            ::UpdateWindow(grid);
            round.scroll = Seconds(from, Clock::now());
            round.growthMb = (static_cast<double>(WorkingSet()) - static_cast<double>(before)) / (1024 * 1024);
            from = Clock::now();
            ::SendMessageW(::GetDlgItem(editor, IDOK), BM_CLICK, 0, 0);
            round.save = Seconds(from, Clock::now());
            ::SendMessageW(::GetDlgItem(editor, IDCANCEL), BM_CLICK, 0, 0);
        }, 1);
        start = Clock::now();
        loader.SendDlgItemMessage(IDC_DIRS_EDIT_WARES, BM_CLICK);
        loader.EndDialog(IDCANCEL);
    });
    loader.DoModal();
    return round;
}

}  // namespace

int wmain()
{
    testing_support::TempFolder folder;
    const std::wstring root = folder.Path() + L"\\";
    SetProgramPaths(root + L"dravlink.exe");
    const std::wstring templatePath = root + L"KorvanetFMT.db";
    ::CopyFileW((testing_support::ProgramFolder() + L"KorvanetFMT.db").c_str(), templatePath.c_str(), FALSE);
    {
        CConfigProject project;
        if (!project.OpenTemplate(templatePath) || !project.CreateProject(root + L"shop.kvc")) {
            std::printf("editor benchmark: no project could be made\n");
            return 1;
        }
        project.Close();
    }
    CreateProjectFilesFolder(root + L"shop.kvc");
    settings::WriteText(Paths().loaderSettingsFile, settings::kConfig, root + L"shop.kvc");
    SetProjectPaths(root + L"shop.kvc");
    const std::wstring waresPath = Paths().waresPath;
    WriteWares(waresPath);
    const std::wstring modelCopy = root + L"model_copy.ux7";
    int savedMessages = 0, otherMessages = 0;
    framework::SetMessageBoxResponder([&](HWND, const std::wstring& text, const std::wstring&, UINT) {
        ++(text == L"Данные сохранены успешно!" ? savedMessages : otherMessages);
        return IDOK;
    });

    std::vector<Round> rounds;
    for (int i = 0; i < kRounds; ++i)
        rounds.push_back(MeasureRound(waresPath, modelCopy));

    auto median = [&rounds](double Round::*field) {
        std::vector<double> values;
        for (const Round& round : rounds)
            values.push_back(round.*field);
        return Median(values);
    };
    const double read = median(&Round::modelRead), open = median(&Round::open);
    const double write = median(&Round::modelWrite), save = median(&Round::save);
    std::printf("Grid editor on %d wares lines, medians of %d rounds\n", kRows, kRounds);
    for (size_t i = 0; i < rounds.size(); ++i)
        std::printf("  round %zu: rows %d, model read %.3f s, open %.3f s, scroll to end %.3f s, model write %.3f s, "
                    "save %.3f s, working set +%.1f MB\n",
                    i + 1, rounds[i].rows, rounds[i].modelRead, rounds[i].open, rounds[i].scroll, rounds[i].modelWrite,
                    rounds[i].save, rounds[i].growthMb);
    std::printf("open / model read:  %.2f (goal <= 2)\n", open / read);
    std::printf("save / model write: %.2f (goal <= 2)\n", save / write);
    std::printf("working-set growth: %.1f MB (goal < 100 MB)\n", median(&Round::growthMb));
    std::printf("saves reported done: %d of %d, other messages: %d\n", savedMessages, kRounds, otherMessages);
    const bool sameFile = testing_support::ReadFileBytes(waresPath) == testing_support::ReadFileBytes(modelCopy);
    std::printf("saved file equals the model's write: %s\n", sameFile ? "yes" : "NO");
    framework::SetMessageBoxResponder(nullptr);
    return sameFile && rounds.back().rows == kRows && savedMessages == kRounds ? 0 : 1;
}
