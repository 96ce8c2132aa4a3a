/*
 * Drives the real loader window, CDirsDlg, through its controls and checks what it shows, which
 * message boxes it raises and which files and settings it leaves. The fixture gives each test a
 * program folder and project of its own and answers message boxes from a member. Run opens the
 * window modally while a script clicks its way through and ends with Leave; nested scripts handle
 * the windows that open on top. Exchanges run against a terminal simulator, in some cases behind a
 * proxy that breaks the link, and a message hook follows what they tell the progress dialogs.
 * Settings and data files must be written before Run, while most results are compared after it.
 */
#include "BoxOverWindow.h"
#include "ModalScript.h"
#include "Responsiveness.h"
#include "Programs.h"
#include "TempFolder.h"
#include "TermSim.h"
#include "Layout.h"
#include "MenuItems.h"
#include "../reliability/FaultProxy.h"
#include "Screenshot.h"
#include "settings/Paths.h"
#include "settings/Settings.h"
#include "config/ConfigProject.h"
#include "config/FileDialog.h"
#include "framework/MessageBox.h"
#include "loader/DirsDlg.h"
#include "resource.h"
#include "util/CodePage.h"
#include "util/OperatorGuide.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <thread>
#include <string>
#include <vector>

namespace {

using testing_support::ModalScript;

// One message box as the responder received it; tests compare these records in the order the boxes
// came.
struct Box {
    std::wstring text;
    std::wstring caption;
    UINT flags;
};

// A program folder and a project of its own in the temporary folder, message boxes
// answered by the test.
class LoaderWindowTest : public ::testing::Test {
protected:
    // The order matters: CreateProject writes to the settings file named by Paths(), so the
    // program paths come first, and the project's own paths are set once the project exists.
    void SetUp() override
    {
        m_folder = m_temp.Path() + L"\\";
        SetProgramPaths(m_folder + L"dravlink.exe");
        CreateProject(m_folder + L"shop.kvc");
        SetProjectPaths(m_folder + L"shop.kvc");
        // Stands in for the boxes: each is recorded and answered at once with the current
        // m_answer. One answer serves the boxes that follow until a test changes it.
        framework::SetMessageBoxResponder([this](HWND, const std::wstring& text, const std::wstring& caption, UINT flags) {
            m_boxes.push_back({text, caption, flags});
            return m_answer;
        });
    }

    void TearDown() override
    {
        // The responder holds this, so it has to be gone before the fixture is.
        framework::SetMessageBoxResponder(nullptr);
    }

    // A real project beside a copy of the template, named by the settings as the current one.
    void CreateProject(const std::wstring& path)
    {
        const std::wstring templatePath = m_folder + L"KorvanetFMT.db";
        ASSERT_TRUE(::CopyFileW((testing_support::ProgramFolder() + L"KorvanetFMT.db").c_str(), templatePath.c_str(), FALSE));
        CConfigProject project;
        ASSERT_TRUE(project.OpenTemplate(templatePath));
        ASSERT_TRUE(project.CreateProject(path));
        project.Close();
        CreateProjectFilesFolder(path);
        // Naming the project in the loader's settings is what makes the window open on it.
        settings::WriteText(Paths().loaderSettingsFile, settings::kConfig, path);
    }

    // Writes records such as "1;Запись 1;4601", three fields and a CR LF each; a count of 0 leaves
    // an existing but empty file.
    static void WriteLines(const std::wstring& path, int count)
    {
        std::ofstream file(path.c_str(), std::ios::binary);
        for (int i = 1; i <= count; ++i)
            file << i << ";Запись " << i << ";460" << i << "\r\n";
    }

    void WriteSetting(const std::wstring& file, const wchar_t* key, const std::wstring& value)
    {
        settings::WriteText(file, key, value);
    }

    // Runs the window; the script drives it and must end it.
    INT_PTR Run(std::function<void(CDirsDlg&)> script)
    {
        CDirsDlg dialog(nullptr);
        // Has to be set up before DoModal, which does not return until the window closes. A script
        // that does not end the window would leave the test waiting here.
        ModalScript run([&] { script(dialog); });
        return dialog.DoModal();
    }

    // The mixed state counts as not ticked; State tells the three states apart.
    static bool Ticked(const CDirsDlg& d, int id) { return d.SendDlgItemMessage(id, BM_GETCHECK) == BST_CHECKED; }
    static int State(const CDirsDlg& d, int id) { return static_cast<int>(d.SendDlgItemMessage(id, BM_GETCHECK)); }
    static bool Enabled(const CDirsDlg& d, int id) { return ::IsWindowEnabled(d.GetDlgItem(id)) != FALSE; }
    // BM_CLICK is sent, not posted, so this returns after the button's handler has finished,
    // including any modal window the handler opened. A script for such a window must therefore be
    // created before the click.
    static void Click(const CDirsDlg& d, int id) { d.SendDlgItemMessage(id, BM_CLICK); }

    // Runs the messages queued for the window, pre-translation included, as its own loop does.
    static void PumpThroughTheDialog()
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // PreTranslateMessage is offered the messages addressed to the dialog itself. For a
            // child control the cast gives null, and the message goes straight to translation and
            // dispatch.
            CDirsDlg* window = dynamic_cast<CDirsDlg*>(framework::CWnd::FromHandle(msg.hwnd));
            if (window && window->PreTranslateMessage(&msg))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(20);
    }

    // Answers the exit question with Yes, whatever the test had set before. The question is
    // recorded too, so it is normally the last entry in m_boxes and is included in the counts the
    // tests expect.
    void Leave(CDirsDlg& d)
    {
        m_answer = IDYES;
        Click(d, IDCANCEL);
    }

    testing_support::TempFolder m_temp;
    // Ends with a backslash, so file names are simply appended.
    std::wstring m_folder;
    std::vector<Box> m_boxes;
    int m_answer = IDYES;
};

// The check boxes of the seven directory rows, for tests that look at the rows together.
const int kDirectoryChecks[] = {IDC_DIRS_CHECK_OPERATIONS, IDC_DIRS_CHECK_EMPLOYEES, IDC_DIRS_CHECK_ADDRESSES,
                                IDC_DIRS_CHECK_WARES,      IDC_DIRS_CHECK_WARES_SN,  IDC_DIRS_CHECK_DOCUMENTS,
                                IDC_DIRS_CHECK_DOCUMENT_PLAN};

// A saved port that the list does not offer must survive a plain open and close, or starting the
// window once would lose the operator's setting.
TEST_F(LoaderWindowTest, PortNotInTheListStandsAsTypedAndIsSavedBackOnExit)
{
    WriteSetting(Paths().loaderSettingsFile, settings::kPort, L"COM12");
    std::wstring shown;
    Run([&](CDirsDlg& d) {
        shown = d.GetDlgItemText(IDC_DIRS_PORT);
        Leave(d);
    });
    EXPECT_EQ(shown, L"COM12");
    EXPECT_EQ(settings::ReadText(Paths().loaderSettingsFile, settings::kPort, L""), L"COM12");
}

// The saved "usb" differs from the list's "USB" in case. The list's spelling has to appear and the
// entry has to be really selected, not just typed into the box.
TEST_F(LoaderWindowTest, PortFoundInTheListIsSelectedWholeIgnoringCase)
{
    WriteSetting(Paths().loaderSettingsFile, settings::kPort, L"usb");
    // Starts as the failure value, so a script that did not run cannot pass the check below.
    LRESULT selected = CB_ERR;
    std::wstring shown;
    Run([&](CDirsDlg& d) {
        selected = d.SendDlgItemMessage(IDC_DIRS_PORT, CB_GETCURSEL);
        shown = d.GetDlgItemText(IDC_DIRS_PORT);
        Leave(d);
    });
    EXPECT_NE(selected, CB_ERR);
    EXPECT_EQ(shown, L"USB");
}

TEST_F(LoaderWindowTest, ConfigurationButtonsFollowSetEdit)
{
    struct Case {
        const wchar_t* setEdit;  // nullptr: key absent
        bool enabled;
    };
    // The absent key comes first, because the following cases write it and nothing removes it
    // again.
    for (const Case& c : {Case{nullptr, false}, Case{L"0", false}, Case{L"1", true}}) {
        if (c.setEdit)
            WriteSetting(Paths().configuratorSettingsFile, settings::kSetEdit, c.setEdit);
        // Both start as the opposite of what is expected, so the values have to come from the
        // window.
        bool create = !c.enabled, editor = !c.enabled;
        Run([&](CDirsDlg& d) {
            create = Enabled(d, IDC_DIRS_CONFIG_CREATE);
            editor = Enabled(d, IDC_DIRS_CONFIG_EDITOR);
            Leave(d);
        });
        EXPECT_EQ(create, c.enabled) << (c.setEdit ? c.setEdit : L"absent");
        EXPECT_EQ(editor, c.enabled) << (c.setEdit ? c.setEdit : L"absent");
    }
}

TEST_F(LoaderWindowTest, OverwriteJournalKeyIsWrittenAtStart)
{
    // Without the key the box starts ticked, and after the run the settings hold "1".
    Run([&](CDirsDlg& d) {
        EXPECT_TRUE(Ticked(d, IDC_DIRS_OVERWRITE_JOURNAL));
        Leave(d);
    });
    EXPECT_EQ(settings::ReadText(Paths().loaderSettingsFile, settings::kOverwriteJournal, L"absent"), L"1");

    WriteSetting(Paths().loaderSettingsFile, settings::kOverwriteJournal, L"0");
    int overwrite = -1;
    Run([&](CDirsDlg& d) {
        // Read before the click: the stored 0 must reach the window first. The click then turns it
        // to 1, and that is the value found in the settings after the window is closed.
        overwrite = d.GetOverwriteJournal();
        Click(d, IDC_DIRS_OVERWRITE_JOURNAL);
        EXPECT_EQ(d.GetOverwriteJournal(), 1);
        Leave(d);
    });
    EXPECT_EQ(overwrite, 0);
    EXPECT_EQ(settings::ReadText(Paths().loaderSettingsFile, settings::kOverwriteJournal, L"absent"), L"1");
}

// Covers the three forms of a label: an exact count, ">1000" for a large file, and no count for a
// file that is empty or does not exist. Rows without records have a disabled check box and offer
// "Создать" instead of "Редакт.".
TEST_F(LoaderWindowTest, RecordCountsLabelsAndRowStates)
{
    const PathValues& paths = Paths();
    WriteLines(paths.operationsPath, 5);
    WriteLines(paths.waresPath, 5000);
    WriteLines(paths.employeesPath, 0);  // empty file

    Run([&](CDirsDlg& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_DIRS_LABEL_OPERATIONS), L"Операции   (5)");
        EXPECT_EQ(d.GetDlgItemText(IDC_DIRS_LABEL_WARES), L"Товары   (>1000)");
        EXPECT_EQ(d.GetDlgItemText(IDC_DIRS_LABEL_EMPLOYEES), L"Исполнители");
        EXPECT_EQ(d.GetDlgItemText(IDC_DIRS_LABEL_ADDRESSES), L"Адреса");
        EXPECT_TRUE(Enabled(d, IDC_DIRS_CHECK_OPERATIONS));
        EXPECT_FALSE(Enabled(d, IDC_DIRS_CHECK_EMPLOYEES));
        EXPECT_EQ(d.GetDlgItemText(IDC_DIRS_EDIT_OPERATIONS), L"Редакт.");
        EXPECT_EQ(d.GetDlgItemText(IDC_DIRS_EDIT_EMPLOYEES), L"Создать");
        // No row is ticked yet, so there is nothing to upload.
        EXPECT_FALSE(Enabled(d, IDC_DIRS_UPLOAD));
        testing_support::SaveScreenshot(d, L"loader-counts");
        // Compared with an empty list, so that a failure prints the problems themselves.
        EXPECT_EQ(testing_support::LayoutProblems(d), std::vector<std::wstring>{});
        Leave(d);
    });
}

// A trailing line break (what many editors and export tools write) and empty lines between
// records are no records: the upload skips them, so the count does too.
TEST_F(LoaderWindowTest, EmptyLinesAreNotCounted)
{
    const PathValues& paths = Paths();
    // Three records among five line breaks; the count must be 3.
    testing_support::WriteFileBytes(paths.addressesPath, "1;A;11\r\n2;B;22\r\n\r\n3;C;33\r\n\r\n");
    // Line breaks alone, with CR LF and a bare LF mixed, make an empty directory, so the row
    // behaves as if the file held nothing.
    testing_support::WriteFileBytes(paths.documentsPath, "\r\n\n\r\n");
    Run([&](CDirsDlg& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_DIRS_LABEL_ADDRESSES), L"Адреса   (3)");
        EXPECT_EQ(d.GetDlgItemText(IDC_DIRS_LABEL_DOCUMENTS), L"Документы");
        EXPECT_FALSE(Enabled(d, IDC_DIRS_CHECK_DOCUMENTS));
        EXPECT_EQ(d.GetDlgItemText(IDC_DIRS_EDIT_DOCUMENTS), L"Создать");
        Leave(d);
    });
}

// No button is pressed between the two readings of the label, so the new count can come only from
// the window noticing the change in the folder.
TEST_F(LoaderWindowTest, FileRewrittenBehindTheWindowGetsItsNewCountByItself)
{
    const std::wstring addresses = Paths().addressesPath;
    WriteLines(addresses, 2);
    std::wstring before, after;
    Run([&](CDirsDlg& d) {
        before = d.GetDlgItemText(IDC_DIRS_LABEL_ADDRESSES);
        // Another program rewrites the file; only the folder watcher can tell the window.
        std::thread writer([&] { WriteLines(addresses, 7); });
        // The file is completely written before any message is pumped, so the window cannot see a
        // half-written one and settle on a count between 2 and 7.
        writer.join();
        const DWORD start = ::GetTickCount();
        // Stops as soon as the label changes and gives up after five seconds. The unsigned
        // subtraction stays right when the tick counter wraps round.
        while (::GetTickCount() - start < 5000 && d.GetDlgItemText(IDC_DIRS_LABEL_ADDRESSES) == before)
            PumpThroughTheDialog();
        after = d.GetDlgItemText(IDC_DIRS_LABEL_ADDRESSES);
        Leave(d);
    });
    EXPECT_EQ(before, L"Адреса   (2)");
    EXPECT_EQ(after, L"Адреса   (7)");
}

// Six of the seven directories get records. The seventh stays disabled, and "select all" has to
// leave it out both when ticking and when working out its own state.
TEST_F(LoaderWindowTest, SelectAllShowsMixedStateAndTicksOnlyEnabledRows)
{
    const PathValues& paths = Paths();
    for (const std::wstring* path : {&paths.operationsPath, &paths.employeesPath, &paths.addressesPath,
                                     &paths.documentsPath, &paths.waresPath, &paths.waresSnPath})
        WriteLines(*path, 3);
    // The document plan stays empty, so its row cannot be ticked.

    Run([&](CDirsDlg& d) {
        EXPECT_EQ(State(d, IDC_DIRS_SELECT_ALL), BST_UNCHECKED);
        Click(d, IDC_DIRS_CHECK_OPERATIONS);
        Click(d, IDC_DIRS_CHECK_WARES);
        Click(d, IDC_DIRS_CHECK_DOCUMENTS);
        // Three of the six enabled rows are ticked, which is neither none nor all, so the box
        // shows the mixed state.
        EXPECT_EQ(State(d, IDC_DIRS_SELECT_ALL), BST_INDETERMINATE);
        EXPECT_TRUE(Enabled(d, IDC_DIRS_UPLOAD));

        // A click on the mixed state ticks the rest instead of clearing what is there.
        Click(d, IDC_DIRS_SELECT_ALL);
        // Fully checked although the document plan is not ticked: a row that cannot be ticked does
        // not hold the box in the mixed state.
        EXPECT_EQ(State(d, IDC_DIRS_SELECT_ALL), BST_CHECKED);
        for (int id : kDirectoryChecks)
            EXPECT_EQ(Ticked(d, id), id != IDC_DIRS_CHECK_DOCUMENT_PLAN) << id;

        Click(d, IDC_DIRS_SELECT_ALL);
        EXPECT_EQ(State(d, IDC_DIRS_SELECT_ALL), BST_UNCHECKED);
        for (int id : kDirectoryChecks)
            EXPECT_FALSE(Ticked(d, id)) << id;
        EXPECT_FALSE(Enabled(d, IDC_DIRS_UPLOAD));

        Click(d, IDC_DIRS_SELECT_ALL);  // from unticked: ticks all
        EXPECT_EQ(State(d, IDC_DIRS_SELECT_ALL), BST_CHECKED);
        Leave(d);
    });
}

TEST_F(LoaderWindowTest, CheckShowsTheTerminalAndSavesThePort)
{
    // Declared before the simulator, so it is destroyed after it and the folder is still there
    // while the simulator shuts down.
    testing_support::TempFolder simulatorFolder;
    testing_support::TermSim terminal(simulatorFolder, "program=Pelvor\nversion=4.3.5.0\n");
    ASSERT_TRUE(terminal.Listening());
    Run([&](CDirsDlg& d) {
        // Typed into the window, not stored in the settings beforehand, so the check has to use
        // what the box shows at the moment of the click.
        d.SetDlgItemText(IDC_DIRS_PORT, terminal.PortText());
        Click(d, IDC_DIRS_CHECK_TERMINAL);
        Leave(d);
    });
    // At least one box, so that the index below is valid; the exit question follows it.
    ASSERT_GE(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, L"Сведения о терминале");
    EXPECT_EQ(m_boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    // Searching backwards from position 0 can match at the start only, so this is a prefix test.
    // What follows "Терминал: " is left open.
    EXPECT_EQ(m_boxes[0].text.rfind(L"Программа: Pelvor\nВерсия программы: 4.3.5.0\n\nТерминал: ", 0), 0u)
        << std::string(m_boxes[0].text.begin(), m_boxes[0].text.end());
    EXPECT_EQ(settings::ReadText(Paths().loaderSettingsFile, settings::kPort, L""), terminal.PortText());
}

// The address is the local machine on a port with no simulator behind it. Two boxes in all means
// that the failed check shows its error and does not add the terminal information box.
TEST_F(LoaderWindowTest, CheckAgainstNothingListeningShowsTheExchangesOwnMessageOnly)
{
    Run([&](CDirsDlg& d) {
        d.SetDlgItemText(IDC_DIRS_PORT, L"tcp:127.0.0.1:1");
        Click(d, IDC_DIRS_CHECK_TERMINAL);
        Leave(d);
    });
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].text, L"Ошибка! Не удается открыть порт!");
    EXPECT_EQ(m_boxes[1].text, L"Вы уверены, что хотите выйти из приложения?");
}

// "Проверка" against a slow and a silent terminal: the identification runs on a worker
// thread, so the window keeps handling its messages (it is disabled meanwhile, with the
// small wait window over it); closing the program meanwhile says that an exchange runs.
TEST_F(LoaderWindowTest, CheckAgainstASlowOrSilentTerminalKeepsTheWindowResponsive)
{
    // The slow terminal delays its replies by 400 ms and ends in the normal information box; the
    // silent one does not answer PING and ends in an error. Both have to last long enough for the
    // window's behaviour to be measured.
    const struct {
        const char* name;
        std::string scenario;
        std::wstring options;
        const wchar_t* box;  // the beginning of the box that ends the check
    } cases[] = {
        {"slow", "program=Pelvor\nversion=4.3.5.0\n", L"--reply-delay-ms 400", L"Программа: Pelvor\n"},
        {"silent", "silent=PING\n", L"", L"Ошибка! Терминал не отвечает!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder simulatorFolder;
        testing_support::TermSim terminal(simulatorFolder, c.scenario, c.options);
        ASSERT_TRUE(terminal.Listening());
        m_boxes.clear();
        // Starts as the wrong value: if the probe did not find the wait window, the test fails
        // instead of passing unnoticed.
        bool loaderEnabled = true;
        std::wstring waitText;
        ULONGLONG longestGap = 0;
        ULONGLONG took = 0;
        int ticks = 0;
        Run([&](CDirsDlg& d) {
            d.SetDlgItemText(IDC_DIRS_PORT, terminal.PortText());
            // The callback returns false while the wait window is not there yet and true once it
            // has inspected it, so the close request below is made once per check.
            testing_support::CResponsivenessProbe probe([&] {
                // "#32770" is the class Windows gives to dialogs; together with the title it picks
                // out the wait window.
                const HWND wait = ::FindWindowW(L"#32770", L"Проверка");
                if (!wait)
                    return false;
                loaderEnabled = ::IsWindowEnabled(d.GetHandle()) != FALSE;
                wchar_t text[256] = {};
                ::GetDlgItemTextW(wait, IDC_CHECK_TERMINAL_TEXT, text, 256);
                waitText = text;
                testing_support::SaveScreenshot(wait, L"check-terminal");
                EXPECT_EQ(testing_support::LayoutProblems(wait), std::vector<std::wstring>{});
                // A disabled window gets no clicks, but a sent message still reaches it, as a
                // close request from outside would. The loader answers with the first of the three
                // boxes and stays open.
                d.SendMessage(WM_CLOSE);
                return true;
            });
            const ULONGLONG start = ::GetTickCount64();
            Click(d, IDC_DIRS_CHECK_TERMINAL);
            // The click returns when the check is over, so the difference is the length of the
            // whole check.
            took = ::GetTickCount64() - start;
            // Read before Leave, so that closing the window does not add to the gap or the ticks.
            longestGap = probe.LongestGapMs();
            ticks = probe.Ticks();
            Leave(d);
        });
        // Guards the next two checks: if the exchange ended at once, a short gap would say nothing
        // about the window staying responsive.
        EXPECT_GT(took, 2000u) << "the check should take its time";
        EXPECT_LT(longestGap, 1000u) << "the window stood still";
        EXPECT_GT(ticks, 10);
        EXPECT_FALSE(loaderEnabled);
        EXPECT_EQ(waitText, L"Проверка терминала на порту " + terminal.PortText() + L"...");
        // In order: the refused close during the check, the result of the check, and the exit
        // question from Leave.
        ASSERT_EQ(m_boxes.size(), 3u);
        EXPECT_EQ(m_boxes[0].text, L"Идёт обмен с терминалом. Закройте программу, когда он закончится.");
        EXPECT_EQ(m_boxes[1].text.rfind(c.box, 0), 0u) << testing::PrintToString(m_boxes[1].text);
        EXPECT_EQ(m_boxes[2].text, L"Вы уверены, что хотите выйти из приложения?");
    }
}

// Sees the messages that reach the windows of this thread, sent ones included, so a
// test can follow what the exchanges tell the progress dialogs.
class MessageWatch {
public:
    using Observer = std::function<void(const CWPSTRUCT&)>;
    // A WH_CALLWNDPROC hook runs before the window procedure handles a sent message; messages
    // taken from the queue do not pass through it. The hook is tied to the current thread, so the
    // watch must be created on the thread that owns the dialogs.
    explicit MessageWatch(Observer observer)
    {
        // Stored before the hook is set, so the first message already finds it.
        s_observer = std::move(observer);
        m_hook = ::SetWindowsHookExW(WH_CALLWNDPROC, &MessageWatch::Hook, nullptr, ::GetCurrentThreadId());
    }
    ~MessageWatch()
    {
        ::UnhookWindowsHookEx(m_hook);
        // Cleared after the hook is removed, because observers refer to local variables of the
        // test that are about to go away.
        s_observer = nullptr;
    }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HC_ACTION && s_observer)
            s_observer(*reinterpret_cast<const CWPSTRUCT*>(lParam));
        // Passed on whatever the observer did, so that other hooks see the message too.
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
    // Static because Windows passes the hook procedure no pointer to an object. A second watch
    // would replace the observer of the first, so one may exist at a time.
    static inline Observer s_observer;
    HHOOK m_hook;
};

// Asks the root window, so a message to a progress bar is attributed to the dialog it sits in.
std::wstring TitleOf(HWND window)
{
    wchar_t title[128] = {};
    ::GetWindowTextW(::GetAncestor(window, GA_ROOT), title, 128);
    return title;
}

// Needed because the dialog's own messages and those of its controls both count up from WM_USER:
// the same number means different things depending on the window that gets it.
bool IsDialogItself(HWND window)
{
    return ::GetAncestor(window, GA_ROOT) == window;
}

// Posted, so that the keys pass through the dialog's message loop, where Enter and Escape are
// turned into commands. The last argument imitates a real keyboard: repeat count 1, and for the
// release also the bits for "was down" and "going up".
void PostKey(HWND window, UINT key)
{
    ::PostMessageW(window, WM_KEYDOWN, key, 1);
    ::PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

// Follows a whole upload from outside: the stage texts and the range of the overall bar are
// collected by the hook while the dialog runs, then compared once the window is closed.
TEST_F(LoaderWindowTest, UploadOfThreeDirectoriesShowsProgressAndEndsWithSuccess)
{
    const PathValues& paths = Paths();
    testing_support::WriteFileBytes(paths.operationsPath, "1;1;Priemka;1;2001\r\n2;1;Otgruzka;1;2002\r\n");
    for (const std::wstring* path : {&paths.employeesPath, &paths.waresPath})
        WriteLines(*path, 3);
    testing_support::TempFolder simulatorFolder;
    testing_support::TermSim terminal(simulatorFolder, "sync_polls=10\n");
    ASSERT_TRUE(terminal.Listening());
    WriteSetting(paths.loaderSettingsFile, settings::kPort, terminal.PortText());

    std::vector<int> overallRanges;
    std::vector<std::wstring> stages;
    MessageWatch watch([&](const CWPSTRUCT& m) {
        if (TitleOf(m.hwnd) != L"Загрузка справочников")
            return;
        // PBM_SETRANGE carries the minimum in the low word and the maximum in the high word of
        // lParam; the maximum is the number of stages.
        if (m.message == PBM_SETRANGE && ::GetDlgCtrlID(m.hwnd) == IDC_UPLOADING_OVERALL)
            overallRanges.push_back(HIWORD(m.lParam));
        // The dialog's own messages share their numbers with those of its progress bars.
        if (m.message == WM_PROGRESS_STAGE_TEXT && IsDialogItself(m.hwnd)) {
            // Copied into a string at once, as the list is compared only after the upload is over.
            stages.push_back(reinterpret_cast<const wchar_t*>(m.lParam));
            // The last stage, reached when the directories are sent; the simulator stretches it
            // with sync_polls, so the screenshot and the keys fall inside the running exchange.
            if (stages.back() == L"Синхронизация") {
                testing_support::SaveScreenshot(m.hwnd, L"upload");
                EXPECT_EQ(testing_support::LayoutProblems(m.hwnd), std::vector<std::wstring>{});
                // Neither key may end the dialog while the upload runs.
                PostKey(m.hwnd, VK_ESCAPE);
                PostKey(m.hwnd, VK_RETURN);
            }
        }
    });
    Run([&](CDirsDlg& d) {
        Click(d, IDC_DIRS_CHECK_OPERATIONS);
        Click(d, IDC_DIRS_CHECK_EMPLOYEES);
        Click(d, IDC_DIRS_CHECK_WARES);
        Click(d, IDC_DIRS_UPLOAD);
        Leave(d);
    });

    ASSERT_FALSE(overallRanges.empty());
    // Three ticked directories and the synchronization after them make four stages.
    EXPECT_EQ(overallRanges.front(), 4);
    EXPECT_EQ(stages, (std::vector<std::wstring>{L"Справочник операций", L"Справочник сотрудников",
                                                 L"Справочник товаров", L"Синхронизация"}));
    // The success message and the exit question. Had a posted key ended the dialog early, the
    // success message would not be the first box.
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].text, L"Справочники загружены успешно!");
    EXPECT_EQ(m_boxes[0].caption, L"Сообщение");
    // Looks at the simulator's side as well, so a success message without data arriving would not
    // pass.
    EXPECT_FALSE(testing_support::ReadFileBytes(terminal.StateFile(L"wares.txt")).empty());
}

// The current bar's range is the directory's records (empty lines are none), one step a
// record, so it fills once per directory; the close box of the progress window is
// disabled, and closing the program meanwhile says that an exchange runs.
TEST_F(LoaderWindowTest, UploadsCurrentBarFillsOnceForEachDirectory)
{
    const PathValues& paths = Paths();
    WriteLines(paths.waresPath, 250);
    // Four lines, of which the second is blank, make three records; the bar has to be ranged by 3,
    // not 4.
    testing_support::WriteFileBytes(paths.employeesPath, "1;A;1\r\n\r\n2;B;2\r\n3;C;3\r\n");
    testing_support::TempFolder simulatorFolder;
    testing_support::TermSim terminal(simulatorFolder, "sync_polls=3\n");
    ASSERT_TRUE(terminal.Listening());
    WriteSetting(paths.loaderSettingsFile, settings::kPort, terminal.PortText());

    // What one stage did to the current bar. The -1 values mean that no range was set or that the
    // position was not read.
    struct Bar {
        LPARAM range = -1;
        int steps = 0;
        LRESULT endPosition = -1;
    };
    // One entry per stage, opened by its text; the bar's messages that follow belong to the last
    // entry.
    std::vector<std::pair<std::wstring, Bar>> bars;
    bool closeBoxGrayed = false;
    HWND loader = nullptr;
    MessageWatch watch([&](const CWPSTRUCT& m) {
        if (TitleOf(m.hwnd) != L"Загрузка справочников")
            return;
        // The dialog's own messages share numbers with the bar's (PBM_STEPIT is WM_USER + 5).
        const bool dialog = m.hwnd == ::GetAncestor(m.hwnd, GA_ROOT);
        // The control's identifier is compared only when the message is not for the dialog itself,
        // whose step messages would otherwise be counted as the bar's.
        const bool currentBar = !dialog && ::GetDlgCtrlID(m.hwnd) == IDC_UPLOADING_CURRENT;
        if (dialog && m.message == WM_PROGRESS_STAGE_TEXT) {
            const HWND bar = ::GetDlgItem(m.hwnd, IDC_UPLOADING_CURRENT);
            // A new stage text is the last moment at which the bar still shows where the previous
            // stage ended. The final stage has no successor, so its end position stays at -1 and
            // is not checked.
            if (!bars.empty())
                bars.back().second.endPosition = ::SendMessageW(bar, PBM_GETPOS, 0, 0);
            bars.push_back({reinterpret_cast<const wchar_t*>(m.lParam), Bar()});
            // Done at the first stage only: the close box is examined, and the loader window is
            // asked to close. The request is posted, so the hook can return and the request is
            // handled while the upload goes on.
            if (bars.size() == 1) {
                closeBoxGrayed = (::GetMenuState(::GetSystemMenu(m.hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND) &
                                  MF_GRAYED) != 0;
                ::PostMessageW(loader, WM_CLOSE, 0, 0);
            }
        } else if (currentBar && !bars.empty() && m.message == PBM_SETRANGE32) {
            // PBM_SETRANGE32 has the maximum in lParam as a full number, unlike PBM_SETRANGE.
            bars.back().second.range = m.lParam;
        } else if (currentBar && !bars.empty() && m.message == PBM_STEPIT) {
            ++bars.back().second.steps;
        }
    });
    Run([&](CDirsDlg& d) {
        loader = d.GetHandle();
        Click(d, IDC_DIRS_CHECK_EMPLOYEES);
        Click(d, IDC_DIRS_CHECK_WARES);
        Click(d, IDC_DIRS_UPLOAD);
        Leave(d);
    });

    // Two directories and the synchronization.
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].first, L"Справочник сотрудников");
    EXPECT_EQ(bars[0].second.range, 3);
    EXPECT_EQ(bars[0].second.steps, 3);
    // Range, steps and end position agree, so the bar reached its end exactly once: with 3
    // records, three steps lead from 0 to 3.
    EXPECT_EQ(bars[0].second.endPosition, 3);
    EXPECT_EQ(bars[1].first, L"Справочник товаров");
    EXPECT_EQ(bars[1].second.range, 250);
    EXPECT_EQ(bars[1].second.steps, 250);
    EXPECT_EQ(bars[1].second.endPosition, 250);
    EXPECT_EQ(bars[2].first, L"Синхронизация");
    EXPECT_TRUE(closeBoxGrayed);
    // The refused close, the success message and the exit question.
    ASSERT_EQ(m_boxes.size(), 3u);
    EXPECT_EQ(m_boxes[0].text, L"Идёт обмен с терминалом. Закройте программу, когда он закончится.");
    EXPECT_EQ(m_boxes[1].text, L"Справочники загружены успешно!");
    const std::string wares = testing_support::ReadFileBytes(terminal.StateFile(L"wares.txt"));
    // One line per record arrived at the simulator, so the 250 steps stand for 250 records
    // received.
    EXPECT_EQ(std::count(wares.begin(), wares.end(), '\n'), 250);
}

TEST_F(LoaderWindowTest, JournalDownloadShowsProgressAndTellsWhereTheJournalWent)
{
    testing_support::TempFolder simulatorFolder;
    testing_support::TermSim terminal(simulatorFolder);
    ASSERT_TRUE(terminal.Listening());
    // The terminal's journal ends its lines with LF; the file written on this side is expected
    // with CR LF and otherwise the same text.
    testing_support::WriteFileBytes(terminal.StateFile(L"journal.txt"),
                                    "4601234567893;2;1;1;1;501;100;15.12.2026 10:00:00;\n"
                                    "4601234567800;1;1;1;1;501;101;15.12.2026 10:01:00;\n"
                                    "2000000000015;5;2;2;3;0;;15.12.2026 10:02:00;\n");
    WriteSetting(Paths().loaderSettingsFile, settings::kPort, terminal.PortText());

    int steps = 0;
    MessageWatch watch([&](const CWPSTRUCT& m) {
        // The conditions are evaluated from left to right, so steps goes up only for the dialog's
        // own step messages. The block runs once, at the second step, when the bar is already
        // partly filled.
        if (TitleOf(m.hwnd) == L"Выгрузка журнала" && m.message == WM_PROGRESS_CURRENT_STEP && IsDialogItself(m.hwnd) &&
            ++steps == 2) {
            testing_support::SaveScreenshot(m.hwnd, L"journal");
            EXPECT_EQ(testing_support::LayoutProblems(m.hwnd), std::vector<std::wstring>{});
        }
    });
    Run([&](CDirsDlg& d) {
        Click(d, IDC_DIRS_DOWNLOAD_JOURNAL);
        Leave(d);
    });
    // At least one step for each of the three journal lines.
    EXPECT_GE(steps, 3);
    ASSERT_EQ(m_boxes.size(), 2u);
    // The message names the full path of the file, so the operator can find it.
    EXPECT_EQ(m_boxes[0].text, L"Журнал выгружен в " + Paths().journalPath + L"!");
    EXPECT_EQ(m_boxes[0].caption, L"Dravlink");
    EXPECT_EQ(testing_support::ReadFileBytes(Paths().journalPath),
              "4601234567893;2;1;1;1;501;100;15.12.2026 10:00:00;\r\n"
              "4601234567800;1;1;1;1;501;101;15.12.2026 10:01:00;\r\n"
              "2000000000015;5;2;2;3;0;;15.12.2026 10:02:00;\r\n");
}

TEST_F(LoaderWindowTest, JournalWithFewerLinesThanAnnouncedEndsWithoutTheSuccessMessage)
{
    testing_support::TempFolder simulatorFolder;
    // Makes the simulator send fewer lines than it announces, which the download must report
    // instead of its success message.
    testing_support::TermSim terminal(simulatorFolder, "journal_short=1\n");
    ASSERT_TRUE(terminal.Listening());
    testing_support::WriteFileBytes(terminal.StateFile(L"journal.txt"), "1;1;1;1;1;1;1;1;\n2;1;1;1;1;1;1;1;\n");
    WriteSetting(Paths().loaderSettingsFile, settings::kPort, terminal.PortText());

    MessageWatch watch([&](const CWPSTRUCT& m) {
        // In the 100 ms before the download starts neither key may end the dialog.
        if (m.message == WM_INITDIALOG && TitleOf(m.hwnd) == L"Выгрузка журнала") {
            PostKey(m.hwnd, VK_ESCAPE);
            PostKey(m.hwnd, VK_RETURN);
        }
    });
    Run([&](CDirsDlg& d) {
        Click(d, IDC_DIRS_DOWNLOAD_JOURNAL);
        Leave(d);
    });
    // The exchange's error and the exit question; a success message on top would make three.
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].text, L"Внимание! Ошибка обмена - выгружено штрихкодов меньше заявленного!");
    EXPECT_EQ(m_boxes[1].text, L"Вы уверены, что хотите выйти из приложения?");
    // The request for the journal reached the terminal, so the keys posted at the start did not
    // end the dialog before the download.
    EXPECT_TRUE(terminal.WaitForRequest("CMD 021"));
}

// The rows of a list view, each its columns' texts joined by ';'.
std::vector<std::wstring> ListRows(HWND list)
{
    std::vector<std::wstring> rows;
    // The number of columns comes from the list's header, so the function fits lists of other
    // widths.
    const int columns = Header_GetItemCount(ListView_GetHeader(list));
    for (int row = 0; row < ListView_GetItemCount(list); ++row) {
        std::wstring line;
        for (int column = 0; column < columns; ++column) {
            // Emptied for each cell, so a cell without text gives an empty field. Longer texts are
            // cut at 511 characters.
            wchar_t text[512] = {};
            ListView_GetItemText(list, row, column, text, 512);
            line += (column ? L";" : L"") + std::wstring(text);
        }
        rows.push_back(line);
    }
    return rows;
}

// "Проверка", the upload and the journal download each leave their line, a failed one
// too; "Журнал обменов" lists them newest first. The journal's copy is in the archive
// under the port, made fit for a file name.
TEST_F(LoaderWindowTest, EveryExchangeOfTheWindowIsLoggedAndTheExchangeLogListsItNewestFirst)
{
    const PathValues& paths = Paths();
    testing_support::WriteFileBytes(paths.operationsPath, "1;1;Priemka;1;2001\r\n2;1;Otgruzka;1;2002\r\n");
    testing_support::TempFolder simulatorFolder;
    testing_support::TermSim terminal(simulatorFolder, "device=SN-9\n");
    ASSERT_TRUE(terminal.Listening());
    const std::string journal = "4601234567893;2;1;1;1;501;100;15.12.2026 10:00:00;\n"
                                "4601234567800;1;1;1;1;501;101;15.12.2026 10:01:00;\n";
    testing_support::WriteFileBytes(terminal.StateFile(L"journal.txt"), journal);
    const std::wstring port = terminal.PortText();
    WriteSetting(paths.loaderSettingsFile, settings::kPort, port);

    std::vector<std::wstring> rows;
    std::wstring shownPath;
    // Four exchanges in a fixed order: a successful check, an upload, a journal download, and a
    // check that cannot open its port. The log must show them in reverse.
    Run([&](CDirsDlg& d) {
        Click(d, IDC_DIRS_CHECK_TERMINAL);
        Click(d, IDC_DIRS_CHECK_OPERATIONS);
        Click(d, IDC_DIRS_UPLOAD);
        Click(d, IDC_DIRS_DOWNLOAD_JOURNAL);
        d.SetDlgItemText(IDC_DIRS_PORT, L"tcp:127.0.0.1:1");
        Click(d, IDC_DIRS_CHECK_TERMINAL);
        // Created before the click on the log button, because that click does not return until the
        // log window is closed, which this script does at its end.
        ModalScript inner([&] {
            const HWND log = ::GetActiveWindow();
            rows = ListRows(::GetDlgItem(log, IDC_EXCHANGE_LOG_LIST));
            wchar_t text[MAX_PATH] = {};
            ::GetDlgItemTextW(log, IDC_EXCHANGE_LOG_PATH, text, MAX_PATH);
            shownPath = text;
            testing_support::SaveScreenshot(log, L"exchange-log");
            EXPECT_EQ(testing_support::LayoutProblems(log), std::vector<std::wstring>{});
            ::SendMessageW(log, WM_COMMAND, IDCANCEL, 0);
        });
        Click(d, IDC_DIRS_EXCHANGE_LOG);
        Leave(d);
    });

    EXPECT_EQ(shownPath, paths.dataFolder + L"exchange_log.csv");
    // Time and seconds vary: they are checked for their form, then left out.
    const std::wregex line(L"\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d;(.*);\\d+\\.\\d");
    std::vector<std::wstring> fields;
    for (const std::wstring& row : rows) {
        std::wsmatch match;
        // The whole row has to match the pattern, so a changed number of digits in the time or the
        // seconds is noticed as well.
        EXPECT_TRUE(std::regex_match(row, match, line)) << util::ToCodePage(row, CP_UTF8);
        // The part between time and duration is kept. A row that does not match is kept whole, so
        // the comparison below shows what it was.
        fields.push_back(match.size() > 1 ? match[1].str() : row);
    }
    // The failed check was the last exchange and stands first. The 2 in the upload and journal
    // rows fits the two operations and two journal lines, and the device name appears only in the
    // row of the successful check.
    EXPECT_EQ(fields, (std::vector<std::wstring>{
                          L"окно;tcp:127.0.0.1:1;;идентификация;0;3;Ошибка открытия порта",
                          L"окно;" + port + L";;журнал;2;0;Нет ошибок",
                          L"окно;" + port + L";;справочники;2;0;Нет ошибок",
                          L"окно;" + port + L";SN-9;идентификация;0;0;Нет ошибок",
                      }));

    std::wstring safePort = port;
    std::replace(safePort.begin(), safePort.end(), L':', L'_');
    const std::wstring archive = paths.dataFolder + L"archive\\";
    WIN32_FIND_DATAW found;
    // The folder is found by the start of its name, so the test does not have to work out the
    // current date.
    const HANDLE day = ::FindFirstFileW((archive + L"20*").c_str(), &found);
    ASSERT_NE(day, INVALID_HANDLE_VALUE);
    ::FindClose(day);
    const std::vector<std::wstring> copies = testing_support::FilesIn(archive + found.cFileName);
    // One download succeeded, so there is one copy; the other exchanges leave nothing here.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(std::regex_match(copies[0], std::wregex(L"\\d{6}_" + safePort + L"\\.txt")))
        << util::ToCodePage(copies[0], CP_UTF8);
    // The copy is compared with the journal file on this side, which has CR LF line ends, and not
    // with the text given to the simulator.
    EXPECT_EQ(testing_support::ReadFileBytes(archive + found.cFileName + L"\\" + copies[0]),
              testing_support::ReadFileBytes(paths.journalPath));
}

// Enter normally presses the button that has the focus. Here that is the exit button, the worst
// case: a key that got through would raise the exit question or close the window.
TEST_F(LoaderWindowTest, EnterDoesNothing)
{
    bool stillOpen = false;
    // Declared outside Run's script, so the second script lives on after the first has returned.
    std::unique_ptr<ModalScript> afterTheKeys;
    Run([&](CDirsDlg& d) {
        // With a non-zero lParam, WM_NEXTDLGCTL moves the focus to the control given in wParam.
        d.SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(d.GetDlgItem(IDCANCEL)), TRUE);
        ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_RETURN, 1);
        ::PostMessageW(::GetFocus(), WM_KEYUP, VK_RETURN, 0xC0000001);
        // The first script has to return so that the window's loop can handle the posted keys;
        // this one looks at the window afterwards and then closes it.
        afterTheKeys = std::make_unique<ModalScript>([&] {
            stillOpen = d.IsWindow() && d.IsVisible();
            Leave(d);
        });
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(m_boxes.size(), 1u);  // only the exit question
}

// Answers No first and Yes second, so one run shows both sides: a refused exit leaves the stored
// port at COM3, and the confirmed one stores COM7.
TEST_F(LoaderWindowTest, NoToTheExitQuestionKeepsTheWindowAndSavesNothing)
{
    WriteSetting(Paths().loaderSettingsFile, settings::kPort, L"COM3");
    bool stillOpen = false;
    const INT_PTR result = Run([&](CDirsDlg& d) {
        d.SetDlgItemText(IDC_DIRS_PORT, L"COM7");
        m_answer = IDNO;
        Click(d, IDCANCEL);
        stillOpen = d.IsWindow();
        // Checked between the two answers, while the window is still open, since the later exit
        // overwrites the value.
        EXPECT_EQ(settings::ReadText(Paths().loaderSettingsFile, settings::kPort, L""), L"COM3");
        Leave(d);
    });
    EXPECT_TRUE(stillOpen);
    // The dialog ends with IDCANCEL even when the exit is confirmed with Yes.
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].text, L"Вы уверены, что хотите выйти из приложения?");
    EXPECT_EQ(m_boxes[0].caption, L"Dravlink");
    EXPECT_EQ(m_boxes[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(settings::ReadText(Paths().loaderSettingsFile, settings::kPort, L""), L"COM7");
}

// The title of the editor each button opens, seen from inside the editor's own modal loop.
// The exit question on screen: the window behind it takes no click ("Проверка" would
// ask a second question of its own).
TEST_F(LoaderWindowTest, WhileABoxIsShownTheWindowsButtonsDoNothing)
{
    testing_support::BoxOverWindow seen;
    Run([&](CDirsDlg& d) {
        d.SetDlgItemText(IDC_DIRS_PORT, L"tcp:127.0.0.1:1");
        {
            // Told which button of the window to try and to answer the box with No, so the loader
            // stays open for Leave. The inner block ends the watch before Leave raises the exit
            // question again.
            testing_support::CBoxOverWindowWatch watch(d.GetHandle(), IDC_DIRS_CHECK_TERMINAL, IDNO);
            Click(d, IDCANCEL);
            seen = watch.Result();
        }
        Leave(d);
    });
    EXPECT_EQ(seen.boxText, L"Вы уверены, что хотите выйти из приложения?");
    EXPECT_FALSE(seen.windowEnabled);
    // Two separate facts: the click did not reach the button, and no further box came from it.
    EXPECT_FALSE(seen.clickReached);
    EXPECT_EQ(seen.boxesAskedByClick, 0);
}

// Takes the seven editors in turn. The label first shows the window's own capped count and, after
// the editor closes, the grid's exact one, which proves that the number is handed over and not
// read from the file again.
TEST_F(LoaderWindowTest, EditButtonsOpenTheEditorOnTheirFileAndTakeItsCounts)
{
    struct Case {
        int button;
        int label;
        const wchar_t* title;
        // Points into the object behind Paths(), which is held by reference for the whole test.
        const std::wstring* path;
    };
    const PathValues& paths = Paths();
    const Case cases[] = {
        {IDC_DIRS_EDIT_OPERATIONS, IDC_DIRS_LABEL_OPERATIONS, L"Справочник операций", &paths.operationsPath},
        {IDC_DIRS_EDIT_EMPLOYEES, IDC_DIRS_LABEL_EMPLOYEES, L"Справочник исполнителей", &paths.employeesPath},
        {IDC_DIRS_EDIT_ADDRESSES, IDC_DIRS_LABEL_ADDRESSES, L"Справочник адресов", &paths.addressesPath},
        {IDC_DIRS_EDIT_WARES, IDC_DIRS_LABEL_WARES, L"Справочник товаров (шапка)", &paths.waresPath},
        {IDC_DIRS_EDIT_WARES_SN, IDC_DIRS_LABEL_WARES_SN, L"Справочник товаров (детали)", &paths.waresSnPath},
        {IDC_DIRS_EDIT_DOCUMENTS, IDC_DIRS_LABEL_DOCUMENTS, L"Справочник документов", &paths.documentsPath},
        {IDC_DIRS_EDIT_DOCUMENT_PLAN, IDC_DIRS_LABEL_DOCUMENT_PLAN, L"Справочник документов (детали)",
         &paths.documentPlanPath},
    };
    for (const Case& c : cases) {
        // Well above 1000, so the capped and the exact count cannot look alike.
        WriteLines(*c.path, 5000);
        std::wstring before, title, after, button;
        int rows = -1;
        Run([&](CDirsDlg& d) {
            before = d.GetDlgItemText(c.label);
            ModalScript inEditor([&] {
                const HWND editor = ::GetActiveWindow();
                title = TitleOf(editor);
                rows = ListView_GetItemCount(::GetDlgItem(editor, IDC_GRID_LIST));
                // One row more, not saved: the window shows the grid's count anyway.
                ::SendMessageW(::GetDlgItem(editor, IDC_GRID_ADD), BM_CLICK, 0, 0);
                // Declines the save when the editor is closed, so the added row stays out of the
                // file.
                m_answer = IDNO;
                ::SendMessageW(::GetDlgItem(editor, IDCANCEL), BM_CLICK, 0, 0);
            });
            Click(d, c.button);
            after = d.GetDlgItemText(c.label);
            button = d.GetDlgItemText(c.button);
            Leave(d);
        });
        EXPECT_NE(before.find(L"(>1000)"), std::wstring::npos) << c.button;
        EXPECT_EQ(title, c.title) << c.button;
        EXPECT_EQ(rows, 5000) << c.button;
        // 5000 rows read and one added; the file still has 5000, so 5001 can only be the grid's
        // count.
        EXPECT_NE(after.find(L"   (5001)"), std::wstring::npos) << c.button << " " << std::string(after.begin(), after.end());
        EXPECT_EQ(button, L"Редакт.");
        ::DeleteFileW(c.path->c_str());
    }
}

// Starts with no address file at all and follows the row from "Создать" to a saved record, then
// opens the journal viewer from the same window.
TEST_F(LoaderWindowTest, EmptyDirectoryIsCreatedFromItsButtonAndViewOpensTheJournal)
{
    std::wstring createText, title, journalTitle, after;
    Run([&](CDirsDlg& d) {
        createText = d.GetDlgItemText(IDC_DIRS_EDIT_ADDRESSES);
        ModalScript inEditor([&] {
            const HWND editor = ::GetActiveWindow();
            title = TitleOf(editor);
            ::SendMessageW(::GetDlgItem(editor, IDC_GRID_ADD), BM_CLICK, 0, 0);
            // Set before the save, so that a box raised by it is answered with OK.
            m_answer = IDOK;
            ::SendMessageW(::GetDlgItem(editor, IDOK), BM_CLICK, 0, 0);  // "Сохранить"
            ::SendMessageW(::GetDlgItem(editor, IDCANCEL), BM_CLICK, 0, 0);
        });
        Click(d, IDC_DIRS_EDIT_ADDRESSES);
        // Read right after the click has returned: label, check box and button text must be up to
        // date without reopening the window.
        after = d.GetDlgItemText(IDC_DIRS_LABEL_ADDRESSES);
        EXPECT_TRUE(Enabled(d, IDC_DIRS_CHECK_ADDRESSES));
        EXPECT_EQ(d.GetDlgItemText(IDC_DIRS_EDIT_ADDRESSES), L"Редакт.");

        // The first script has done its work by now, so this one is free to wait for the viewer.
        ModalScript inViewer([&] {
            const HWND viewer = ::GetActiveWindow();
            journalTitle = TitleOf(viewer);
            ::SendMessageW(::GetDlgItem(viewer, IDCANCEL), BM_CLICK, 0, 0);
        });
        Click(d, IDC_DIRS_VIEW_JOURNAL);
        Leave(d);
    });
    EXPECT_EQ(createText, L"Создать");
    EXPECT_EQ(title, L"Справочник адресов");
    EXPECT_EQ(after, L"Адреса   (1)");
    // One numbered row with two empty fields, as the editor's new row leaves it.
    EXPECT_EQ(testing_support::ReadFileBytes(Paths().addressesPath), "1;;\r\n");
    EXPECT_EQ(journalTitle, L"Журнал (просмотр)");
}

// The progress dialogs with the link dropped or the terminal silent at a few of the
// exchange's requests (a proxy plays the fault): each ends with the message of the
// step that failed, the dialog closes and the loader window can be left.
TEST_F(LoaderWindowTest, ProgressDialogsEndWithTheirMessageUnderADroppedOrSilentLink)
{
    using reliability::Fault;
    const PathValues& paths = Paths();
    WriteLines(paths.employeesPath, 3);
    struct Case {
        int button;
        Fault fault;
        // Counted over the whole exchange, so a small number hits its opening and a larger one the
        // step that follows.
        std::size_t position;  // the request the fault hits
        const wchar_t* message;
        // A data string sent ahead (protocol version 2) fails at the next step that checks.
        const wchar_t* messageOfALaterStep = nullptr;
    };
    const wchar_t* const kNotAnswering = L"Ошибка обмена! Терминал не отвечает!";
    const wchar_t* const kEmployeesNotSent = L"Ошибка обмена! Ошибка в отправлении справочника сотрудников!";
    const wchar_t* const kJournalNotAsked = L"Ошибка обмена! Ошибка в отправлении команды 021!";
    const wchar_t* const kSyncNotAsked = L"Ошибка обмена! Ошибка отправлении команды 003!";
    // At request 2 both exchanges are still starting and give the same general message. Later on
    // the message depends on the step; an upload may report the failure at the employees' data or
    // at the synchronization request after it, and either text is accepted.
    const Case cases[] = {
        {IDC_DIRS_UPLOAD, Fault::Drop, 2, kNotAnswering},
        {IDC_DIRS_UPLOAD, Fault::Drop, 6, kEmployeesNotSent, kSyncNotAsked},
        {IDC_DIRS_UPLOAD, Fault::Silent, 7, kEmployeesNotSent, kSyncNotAsked},
        {IDC_DIRS_DOWNLOAD_JOURNAL, Fault::Drop, 2, kNotAnswering},
        {IDC_DIRS_DOWNLOAD_JOURNAL, Fault::Drop, 9, kJournalNotAsked},
        {IDC_DIRS_DOWNLOAD_JOURNAL, Fault::Silent, 9, kJournalNotAsked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(reliability::FaultName(c.fault)) + " at request " + std::to_string(c.position) +
                     (c.button == IDC_DIRS_UPLOAD ? " of the upload" : " of the journal download"));
        testing_support::TempFolder simulatorFolder;
        testing_support::TermSim terminal(simulatorFolder);
        ASSERT_TRUE(terminal.Listening());
        testing_support::WriteFileBytes(terminal.StateFile(L"journal.txt"),
                                        "1;1;1;1;1;1;1;1;\n2;1;1;1;1;1;1;1;\n3;1;1;1;1;1;1;1;\n");
        // Stands between the window and the simulator, so the port stored in the settings is the
        // proxy's and not the terminal's.
        reliability::FaultProxy proxy(terminal.Port(), c.fault, c.position);
        WriteSetting(paths.loaderSettingsFile, settings::kPort, L"tcp:127.0.0.1:" + std::to_wstring(proxy.Port()));
        ::DeleteFileW(paths.journalPath.c_str());
        m_boxes.clear();

        const ULONGLONG start = ::GetTickCount64();
        Run([&](CDirsDlg& d) {
            // The journal download needs no ticked row; the upload button is disabled without one.
            if (c.button == IDC_DIRS_UPLOAD)
                Click(d, IDC_DIRS_CHECK_EMPLOYEES);
            Click(d, c.button);
            Leave(d);
        });
        // A silent terminal costs the 10 s answer limit of the step that fails.
        EXPECT_LT(::GetTickCount64() - start, 20000u);
        // One error and the exit question. The exit question also shows that the progress dialog
        // has closed and the loader takes clicks again.
        ASSERT_EQ(m_boxes.size(), 2u);
        EXPECT_TRUE(m_boxes[0].text == c.message ||
                    (c.messageOfALaterStep && m_boxes[0].text == c.messageOfALaterStep))
            << testing::PrintToString(m_boxes[0].text);
        EXPECT_EQ(m_boxes[1].text, L"Вы уверены, что хотите выйти из приложения?");
        const std::string journal = testing_support::ReadFileBytes(paths.journalPath);
        // Whatever part of the journal was written ends with a complete line; no record is cut in
        // the middle.
        EXPECT_TRUE(journal.empty() || journal.compare(journal.size() - 2, 2, "\r\n") == 0);
        // The proxy must have counted at least as many requests as the fault's position; otherwise
        // the case would have tested an undisturbed exchange.
        EXPECT_GT(proxy.Positions(), c.position - 1) << "the fault was never reached";
    }
}

// Checks the way back from the configurator: the project it has open when it closes becomes the
// loader's project, both in the window and in the settings.
TEST_F(LoaderWindowTest, EditorOpensTheConfiguratorAndShowsTheProjectPathItLeaves)
{
    // Without this setting the editor button is disabled and the click would do nothing.
    WriteSetting(Paths().configuratorSettingsFile, settings::kSetEdit, L"1");
    // A space, quotes and Cyrillic letters in the name, so that each step handling the path has to
    // cope with them.
    const std::wstring newPath = m_folder + L"склад 'Север'.kvc";
    // Answers the "save as" dialog with the new path at once. The handler refers to a local
    // variable, which is why it is removed after the run.
    config::SetFileDialogHandler([&](const config::FileDialogRequest&) {
        return config::FileDialogResult{config::FileDialogResult::Outcome::Chosen, newPath};
    });
    std::wstring title, before, after;
    Run([&](CDirsDlg& d) {
        before = d.GetDlgItemText(IDC_DIRS_PROJECT_PATH);
        // Saves the project under the new name and then closes the configurator, which lets the
        // click below return.
        ModalScript inside([&] {
            const HWND configurator = ::GetActiveWindow();
            title = framework::CWindow(configurator).GetText();
            ::SendMessageW(configurator, WM_COMMAND, ID_KORVANET_SAVE_AS, 0);
            ::SendMessageW(configurator, WM_COMMAND, ID_KORVANET_CLOSE, 0);
        });
        Click(d, IDC_DIRS_CONFIG_EDITOR);
        after = d.GetDlgItemText(IDC_DIRS_PROJECT_PATH);
        Leave(d);
    });
    config::SetFileDialogHandler(nullptr);
    EXPECT_EQ(title, m_folder + L"shop.kvc - Korvanet конфигуратор");
    EXPECT_EQ(before, m_folder + L"shop.kvc");
    EXPECT_EQ(after, newPath);
    // The settings follow as well, so the next start opens the new project.
    EXPECT_EQ(settings::ReadText(Paths().loaderSettingsFile, settings::kConfig, L""), newPath);
    EXPECT_NE(::GetFileAttributesW(newPath.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace

// "Руководство оператора" stands in the system menu right before "О Dravlink" and asks the
// shell to open the guide in the program folder; without the file, or when the shell does
// not take it, a message box says so.
TEST_F(LoaderWindowTest, OperatorGuideFromTheSystemMenu)
{
    const std::wstring guide = m_folder + L"dravlink-guide.html";
    const struct {
        bool fileThere;
        bool shellTakesIt;
        const wchar_t* message;  // empty: none
    } cases[] = {
        {true, true, L""},
        {false, true, L"Руководство оператора не найдено:\n"},
        {true, false, L"Не удалось открыть руководство оператора:\n"},
    };
    for (const auto& c : cases) {
        ::DeleteFileW(guide.c_str());
        if (c.fileThere)
            std::ofstream(guide.c_str()) << "<html></html>";
        std::vector<std::wstring> opened;
        // Replaces the call to the shell, so no browser opens. It records the path it was given
        // and reports success or failure as the case says.
        SetShellOpener([&](const std::wstring& path) {
            opened.push_back(path);
            return c.shellTakesIt;
        });
        m_boxes.clear();
        Run([&](CDirsDlg& d) {
            // FALSE asks for the window's own copy of the menu, the one that holds the added
            // items.
            const HMENU systemMenu = ::GetSystemMenu(d, FALSE);
            const int position = testing_support::FindMenuItem(systemMenu, L"Руководство оператора");
            ASSERT_GE(position, 0);
            EXPECT_EQ(testing_support::MenuItemText(systemMenu, position + 1), L"О Dravlink");
            // Sends the command the menu item would send, without opening the menu.
            d.SendMessage(WM_SYSCOMMAND, ::GetMenuItemID(systemMenu, position));
            Leave(d);
        });
        SetShellOpener(nullptr);
        // Without the file the shell is not asked at all; when it refuses, it has still been asked
        // once.
        EXPECT_EQ(opened, c.fileThere ? std::vector<std::wstring>{guide} : std::vector<std::wstring>{});
        // Picks the boxes by their caption, so the exit question from Leave does not get in the
        // way.
        const std::vector<std::wstring> shown = [&] {
            std::vector<std::wstring> texts;
            for (const Box& box : m_boxes)
                if (box.caption == L"Ошибка!")
                    texts.push_back(box.text);
            return texts;
        }();
        // The message ends with a line break and is followed by the full path of the guide, so the
        // operator sees where it was expected.
        if (*c.message)
            EXPECT_EQ(shown, std::vector<std::wstring>{c.message + guide});
        else
            EXPECT_EQ(shown, std::vector<std::wstring>{});
    }
}

// The system menu open, for the guide: taken inside the menu's own loop.
TEST_F(LoaderWindowTest, SystemMenuScreenshot)
{
    bool saved = false;
    Run([&](CDirsDlg& d) {
        // Created before the menu opens, because the menu runs a loop of its own and the message
        // below does not return until it closes. EndMenu in the script is what closes it.
        ModalScript capture([&] {
            saved = testing_support::SaveScreenshotWithMenu(d, L"loader-system-menu");
            ::EndMenu();
        }, 300);
        // SC_KEYMENU with a space opens the system menu, as Alt+Space does.
        d.SendMessage(WM_SYSCOMMAND, SC_KEYMENU, L' ');
        Leave(d);
    });
    EXPECT_TRUE(saved);
}

namespace {

// While the fleet window is open the loader window must be disabled, as under the other modal
// windows; the state is read from inside the inner script, since it is over once the click
// returns.
TEST_F(LoaderWindowTest, TerminalsButtonOpensTheFleetWindowModallyOverTheLoaderWindow)
{
    std::wstring title;
    bool loaderDisabled = false;
    Run([&](CDirsDlg& d) {
        // Finds the new window as the active one and closes it with IDCANCEL; without that the
        // click on the button would not come back.
        ModalScript inner([&] {
            const HWND fleet = ::GetActiveWindow();
            wchar_t text[64] = {};
            ::GetWindowTextW(fleet, text, 64);
            title = text;
            loaderDisabled = !::IsWindowEnabled(d.GetHandle());
            ::SendMessageW(fleet, WM_COMMAND, IDCANCEL, 0);
        });
        Click(d, IDC_DIRS_FLEET);
        Leave(d);
    });
    EXPECT_EQ(title, L"Терминалы");
    EXPECT_TRUE(loaderDisabled);
}

}  // namespace
