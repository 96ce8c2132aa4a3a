// The configurator on a project with 300 operation types: opening its window (start-up
// with the whole tree build) and adding one type then rebuilding the tree, each against
// the same tree walk that only reads (no FillMissingParams, no records), measured side by
// side in one run on the window's own tree. Best of five each.
#include "settings/Paths.h"
#include "config/ConfigProject.h"
#include "config/ConfigProjectView.h"
#include "config/KorvanetDlg.h"
#include "resource.h"
#include "sqlite/SQLiteFunctions.h"
#include "sqlite/SQLiteStatement.h"
#include "tests/sqlite/TestSupport.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

using namespace SQLite3;

namespace {

constexpr int kOperationTypes = 300;
constexpr int kRuns = 5;

double Milliseconds(const std::function<void()>& work)
{
    LARGE_INTEGER frequency, start, end;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&start);
    work();
    ::QueryPerformanceCounter(&end);
    return 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Appends the item after its siblings, so the tree keeps the order of the rows. The control copies
// the text while it handles the message, so callers may pass a temporary label; the const_cast
// only satisfies the structure's non-const pointer.
HTREEITEM InsertItem(HWND tree, HTREEITEM parent, const std::wstring& label)
{
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<wchar_t*>(label.c_str());
    return reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

// The page walk of the tree build, reading only: node tables and operation types.
void ReadOnlyWalk(CConfigProject& project, HWND tree, HTREEITEM parent, const std::wstring& nodeTable)
{
    CSQLiteTable nodes;
    CSQLiteStatement(project.TemplateConnection(), L"SELECT * FROM " + QuoteIdentifier(nodeTable)).StepAll(nodes);
    for (const auto& node : nodes.rows) {
        // This row gets no item of its own. It stands for one item per operation type, each with
        // the whole subtree of node[1] below it, so that subtree's tables are queried again for
        // every type.
        if (node[0] == L"__OPERATION") {
            CSQLiteTable types;
            // The join leaves out types without a row in SortOrderOperTypes, and n sets their
            // order in the tree.
            CSQLiteStatement(project.WorkConnection(),
                             L"SELECT pv.OperTypeID, pv.value FROM ParamsValue pv JOIN SortOrderOperTypes soo ON "
                             L"pv.OperTypeID = soo.OperType WHERE pv.param_id = 'oper_type' ORDER BY soo.n ")
                .StepAll(types);
            for (const auto& type : types.rows) {
                const HTREEITEM item = InsertItem(tree, parent, type[1] + L" (" + type[0] + L")");
                if (!node[1].empty())
                    ReadOnlyWalk(project, tree, item, node[1]);
            }
            continue;
        }
        const HTREEITEM item = InsertItem(tree, parent, node[0]);
        if (!node[1].empty())
            ReadOnlyWalk(project, tree, item, node[1]);
    }
}

// Empties the tree and fills it again with drawing switched off, so the time covers the queries
// and item inserts but no repainting per item. The tree is left with plain text items.
double ReadOnlyRebuild(CConfigProject& project, HWND tree)
{
    return Milliseconds([&] {
        ::SendMessageW(tree, WM_SETREDRAW, FALSE, 0);
        ::SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        ReadOnlyWalk(project, tree, TVI_ROOT, L"nodes_root");
        ::SendMessageW(tree, WM_SETREDRAW, TRUE, 0);
    });
}

// Runs a piece of work inside the window's modal loop, once it has started.
class CInsideLoop {
public:
    // The posted message waits in this thread's queue until a message loop dispatches it, here the
    // one in DoModal. The window is message-only and never shows. It holds the object's address,
    // so the object must stay in place and outlive the loop, and that address must be stored
    // before the message can arrive.
    explicit CInsideLoop(std::function<void()> work) : m_work(std::move(work))
    {
        m_window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ::SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ::SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CInsideLoop::Proc));
        ::PostMessageW(m_window, WM_APP, 0, 0);
    }
    ~CInsideLoop() { ::DestroyWindow(m_window); }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_APP) {
            reinterpret_cast<CInsideLoop*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA))->m_work();
            return 0;
        }
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }

    std::function<void()> m_work;
    HWND m_window;
};

// The fastest times with the read-only walk of the same run. The walk times are not minimums of
// their own, so each ratio compares two measurements made close together.
struct Figures {
    double openMs = 0;
    double openReadMs = 0;
    double addMs = 0;
    double addReadMs = 0;
};

}  // namespace

int wmain()
{
    // The tree and list window classes must be registered before a dialog that contains such
    // controls can be created.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    try {
        testsupport::TempFolder folder;
        // The project works on a copy of the template in the temporary folder, so the one in the
        // build tree stays as it is.
        const std::wstring templatePath = folder.File(L"KorvanetFMT.db");
        ::CopyFileW((testsupport::BuildTreePath(DIST_DIR) + L"\\KorvanetFMT.db").c_str(), templatePath.c_str(), FALSE);
        SetProgramPaths(folder.File(L"dravlink.exe"));
        const std::wstring projectPath = folder.File(L"bench.kvc");
        CConfigProject project;
        if (!project.OpenTemplate(templatePath) || !project.CreateProject(projectPath))
            return 1;
        std::wstring id;
        for (int type = 1; type <= kOperationTypes; ++type)
            if (!project.AddOperationType(L"Тип операции " + std::to_wstring(type), id))
                return 1;
        // The order matters: the paths are set for this project, its folder is created, and only
        // then is the file opened in it. The unnamed stream closes at the end of its statement, so
        // the line is on disk before the first window opens.
        SetProjectPaths(projectPath);
        CreateProjectFilesFolder(projectPath);
        std::ofstream(Paths().operationsPath.c_str(), std::ios::binary) << "1;;Receipt;1;2000000000015\r\n";

        Figures figures;
        // The project is shared by the runs and keeps each added type, so the tree grows: the
        // first run opens with 300 types and rebuilds with 301, the fifth opens with 304 and
        // rebuilds with 305.
        for (int run = 0; run < kRuns; ++run) {
            CKorvanetDlg dialog(project);
            LARGE_INTEGER frequency, start, opened;
            ::QueryPerformanceFrequency(&frequency);
            // The loop's first message: the window has been initialised and shown.
            CInsideLoop inside([&] {
                ::QueryPerformanceCounter(&opened);
                const HWND tree = dialog.GetDlgItem(IDC_KORVANET_TREE);
                // start is captured by reference and gets its value only after this lambda is
                // built, just before DoModal. The lambda runs inside DoModal, so it sees that
                // value.
                const double openMs = 1000.0 * static_cast<double>(opened.QuadPart - start.QuadPart) /
                                      static_cast<double>(frequency.QuadPart);
                // Taken before the new type is added, so that the walk covers the same types as
                // the opening just timed. It also replaces the window's items, which RefreshTree
                // then has to build anew.
                const double openReadMs = ReadOnlyRebuild(project, tree);
                CConfigProjectView view(project);
                view.Attach(tree, dialog.GetDlgItem(IDC_KORVANET_LIST));
                // Covers both the database work for the new type and the rebuild of the tree.
                const double addMs = Milliseconds([&] {
                    project.AddOperationType(L"Ещё один тип " + std::to_wstring(run), id);
                    view.RefreshTree();
                });
                // Repeated after the addition, so that this walk includes the new type as the
                // timed rebuild did.
                const double addReadMs = ReadOnlyRebuild(project, tree);
                // Both figures move together. With 900 ms against a walk of 400 in one run and 850
                // against 450 in the next, 850 and 450 are kept, a ratio of 1.89, although 400 was
                // the faster walk.
                if (run == 0 || openMs < figures.openMs) {
                    figures.openMs = openMs;
                    figures.openReadMs = openReadMs;
                }
                if (run == 0 || addMs < figures.addMs) {
                    figures.addMs = addMs;
                    figures.addReadMs = addReadMs;
                }
                // Ends the modal loop; without it DoModal would wait for a user and the next run
                // would not start.
                dialog.EndDialog(IDCANCEL);
            });
            ::QueryPerformanceCounter(&start);
            dialog.DoModal();
        }
        std::printf("operation types: %d, one more after each of %d runs (best run shown)\n", kOperationTypes, kRuns);
        std::printf("open window:        %7.1f ms   read-only walk %7.1f ms   ratio %.2f (goal: at most 1000 ms, 3)\n",
                    figures.openMs, figures.openReadMs, figures.openMs / figures.openReadMs);
        std::printf("add type, rebuild:  %7.1f ms   read-only walk %7.1f ms   ratio %.2f (goal: at most 1000 ms, 3)\n",
                    figures.addMs, figures.addReadMs, figures.addMs / figures.addReadMs);
        // The goals are only printed beside the figures; missing one does not change the exit
        // code.
        return 0;
    } catch (const CSQLiteException& error) {
        std::fwprintf(stderr, L"%ls: %ls\n", error.Function().c_str(), error.Message().c_str());
        return 1;
    }
}
