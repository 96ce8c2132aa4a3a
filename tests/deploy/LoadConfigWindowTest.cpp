// The configuration load dialog and its wait dialog, end to end: the real dravpush_pc.exe
// through the registered telecom.dll against termsim.exe.
#include "BoxOverWindow.h"
#include "ModalScript.h"
#include "Responsiveness.h"
#include "Programs.h"
#include "Layout.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "TermSim.h"
#include "settings/Paths.h"
#include "settings/Settings.h"
#include "config/ConfigProject.h"
#include "deploy/LoadConfigToTerminalDlg.h"
#include "deploy/OperationList.h"
#include "deploy/TerminalDatabase.h"
#include "deploy/UpdaterProcess.h"
#include "exchange/ExchangeLog.h"
#include "framework/MessageBox.h"
#include "loader/DirsDlg.h"
#include "resource.h"
#include "tests/config/ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using testing_support::ModalScript;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::TermSim;
using testing_support::WriteFileBytes;

// One message box as the responder received it. The tests compare whole lists of these, so the
// number and the order of the boxes count as well as their words.
struct Box {
    std::wstring text;
    std::wstring caption;
    UINT flags;
};

const Box kLoaded{L"Загрузка новой конфигурации\nзавершена успешно!", L"Конфигуратор прошивки",
                  MB_OK | MB_ICONINFORMATION};
const Box kNotLoaded{L"Конфигурация не была обновлена\nна терминале!", L"Конфигуратор прошивки",
                     MB_OK | MB_ICONEXCLAMATION};

// The flags take part, so a box with the right words but another icon or other buttons counts as
// different.
bool operator==(const Box& a, const Box& b)
{
    return a.text == b.text && a.caption == b.caption && a.flags == b.flags;
}

// Google Test calls this for a failed comparison. The wide strings go through PrintToString
// because a narrow stream cannot take them as text.
void PrintTo(const Box& box, std::ostream* out)
{
    *out << "{" << testing::PrintToString(box.text) << ", " << testing::PrintToString(box.caption) << ", "
         << box.flags << "}";
}

// Text in the thread's ANSI code page, as the directory files hold it.
std::string Ansi(const std::wstring& text)
{
    const int length = static_cast<int>(text.size());
    // The first call gets no buffer and returns just the size needed. Since the length is passed
    // explicitly, no terminator is counted or written, and the string ends with its last
    // character.
    const int size = ::WideCharToMultiByte(CP_THREAD_ACP, 0, text.c_str(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_THREAD_ACP, 0, text.c_str(), length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

using Rows = std::vector<std::vector<std::wstring>>;

// Every table of a database with its rows in a stable order.
std::map<std::wstring, Rows> Contents(const std::wstring& path)
{
    std::map<std::wstring, Rows> contents;
    SQLite3::CSQLiteConnection db(L"sqlite_dll.dll");
    db.OpenConnection(path);
    for (const std::wstring& table : testsupport::TableNames(path)) {
        // The quotes keep a table name that is also an SQL keyword, or holds unusual characters,
        // from breaking the statement.
        Rows rows = testsupport::Query(db, L"SELECT * FROM \"" + table + L"\"").rows;
        // Without ORDER BY the database promises no order, so two equal tables could otherwise
        // compare as different.
        std::sort(rows.begin(), rows.end());
        contents[table] = rows;
    }
    return contents;
}

// Carries the wanted title into the enumeration callback and the window found out of it, through
// the single LPARAM that Windows passes along.
struct TitleSearch {
    std::wstring title;
    HWND found;
};

// Windows calls it with its own calling convention: a lambda would not have it on 32-bit.
BOOL CALLBACK MatchVisibleTitle(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<TitleSearch*>(lParam);
    // Longer titles arrive cut to 127 characters, so a title searched for must be shorter than
    // that to match.
    wchar_t text[128] = {};
    ::GetWindowTextW(window, text, 128);
    if (search->title != text || !::IsWindowVisible(window))
        return TRUE;
    // Returning FALSE stops at the first match. EnumThreadWindows then returns FALSE as well, so
    // its result tells nothing and the caller reads the found field instead.
    search->found = window;
    return FALSE;
}

// A top-level window of this thread by its title.
HWND ThreadWindow(const std::wstring& title)
{
    TitleSearch search{title, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), MatchVisibleTitle, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The running dravpush_pc.exe started by this process; 0 when there is none.
DWORD UpdaterProcessId()
{
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the size is filled in beforehand.
    entry.dwSize = sizeof(entry);
    DWORD found = 0;
    // The parent's id is compared too, so an updater started by some other process on the same
    // machine is not taken for the one under test. The loop ends at the first match.
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more && !found; more = ::Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == ::GetCurrentProcessId() && _wcsicmp(entry.szExeFile, kUpdaterFileName) == 0)
            found = entry.th32ProcessID;
    ::CloseHandle(snapshot);
    return found;
}

// The standard handles of this process, put back as they were once it leaves a console:
// attaching points them at that console and leaving it closes them, and a later process
// started from here would be handed the closed numbers, by then maybe reused.
class StandardHandles {
public:
    StandardHandles()
    {
        for (size_t i = 0; i < kCount; ++i)
            m_saved[i] = ::GetStdHandle(kWhich[i]);
    }
    ~StandardHandles()
    {
        for (size_t i = 0; i < kCount; ++i)
            ::SetStdHandle(kWhich[i], m_saved[i]);
    }
    // A copy would put the handles back a second time, at a moment nobody chose.
    StandardHandles(const StandardHandles&) = delete;
    StandardHandles& operator=(const StandardHandles&) = delete;

private:
    static constexpr size_t kCount = 3;
    static constexpr DWORD kWhich[kCount] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE m_saved[kCount] = {};
};

// What the operator does in the updater's console window after a failure: press Enter.
bool PressEnterInConsoleOf(DWORD processId)
{
    // Declared before the console is attached, so its destructor runs after FreeConsole below and
    // the handles are put back last. It covers the early return as well.
    const StandardHandles restored;
    // A process can belong to one console at a time, so this relies on SetUp having left its own.
    // It also fails while the updater has no console yet; the caller then tries again on its next
    // tick.
    if (!::AttachConsole(processId))
        return false;
    // CONIN$ names the input buffer of the attached console itself, whatever the standard input
    // handle currently points to.
    const HANDLE input = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    bool written = false;
    if (input != INVALID_HANDLE_VALUE) {
        INPUT_RECORD keys[2] = {};
        // The first record is the key going down, the second the key coming up, as a real press
        // delivers them.
        for (int i = 0; i < 2; ++i) {
            keys[i].EventType = KEY_EVENT;
            keys[i].Event.KeyEvent.bKeyDown = i == 0;
            keys[i].Event.KeyEvent.wRepeatCount = 1;
            keys[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
            keys[i].Event.KeyEvent.uChar.UnicodeChar = L'\r';
        }
        DWORD count = 0;
        // A partly written pair counts as failure, so the caller presses again.
        written = ::WriteConsoleInputW(input, keys, 2, &count) && count == 2;
        ::CloseHandle(input);
    }
    ::FreeConsole();
    return written;
}

// Some pixels of a window as it shows now: two differ when the picture has moved.
std::vector<COLORREF> Picture(HWND window)
{
    // Every third pixel in both directions is enough to notice movement and keeps the slow
    // GetPixel calls few: a client area of 30 by 30 gives 10 × 10 = 100 samples.
    std::vector<COLORREF> pixels;
    RECT client{};
    ::GetClientRect(window, &client);
    const HDC dc = ::GetDC(window);
    for (int y = 0; y < client.bottom; y += 3)
        for (int x = 0; x < client.right; x += 3)
            pixels.push_back(::GetPixel(dc, x, y));
    ::ReleaseDC(window, dc);
    return pixels;
}

// Calls a function every period on this thread while it lives. A thread timer fires
// only while the thread handles its messages, so each call also shows that it does.
class Ticker {
public:
    Ticker(UINT periodMs, std::function<void()> tick)
    {
        // A timer callback gets no pointer of the caller's, so the function is kept in a static
        // member. That allows one Ticker at a time: a second would replace the first one's
        // function.
        s_tick = std::move(tick);
        // Without a window Windows ignores the id passed in and picks one, so the returned value
        // is what KillTimer needs later.
        m_timer = ::SetTimer(nullptr, 0, periodMs, &Ticker::OnTimer);
    }
    ~Ticker()
    {
        ::KillTimer(nullptr, m_timer);
        s_tick = nullptr;
    }
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        // KillTimer does not take back a timer message already queued. Such a late call finds the
        // function empty and does nothing, instead of using locals that are gone.
        if (s_tick)
            s_tick();
    }
    static inline std::function<void()> s_tick;
    UINT_PTR m_timer;
};

// What a test sees of the wait dialog while the updater runs.
// An updater that still runs by then would hold the test for ever.
const int kUpdaterLimitTicks = 300;  // 30 s
// Differs from the updater codes expected in the other failure cases, 10 and 2, so seeing it in a
// message proves that it came from the termination.
const UINT kKilledExitCode = 99;

// Filled tick by tick by the timer function in Load and returned after the load. If the wait
// dialog never appears, the values stay as they start here.
struct LoadWatch {
    // A set, so a file that is present on many ticks still counts once.
    std::set<std::wstring> temporaryFiles;  // names seen in the temporary folder
    int ticks = 0;                          // timer calls while the wait dialog was up
    bool animationPlayed = false;  // its picture changed
    bool repainted = false;  // an invalidated wait dialog was painted again meanwhile
    bool enterPressed = false;
    std::vector<std::wstring> layoutProblems;  // of the wait dialog, when photographed
};

class LoadConfigWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The animation control's class must be registered before a dialog that contains it is
        // created; otherwise the dialog would fail to open.
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_ANIMATE_CLASS | ICC_STANDARD_CLASSES};
        ::InitCommonControlsEx(&controls);
        // As dravlink.exe, which has none, so that the updater gets a console of its own.
        ::FreeConsole();
        // Ends with a backslash because file names are appended to it directly throughout the
        // tests.
        m_folder = m_programFolder.Path() + L"\\";
        // The program path is set before the first use of Paths(), and it names the test folder,
        // so the tests stay out of the real installation.
        SetProgramPaths(m_folder + L"dravlink.exe");
        ASSERT_TRUE(::CopyFileW((testing_support::ProgramFolder() + kUpdaterFileName).c_str(),
                                (m_folder + kUpdaterFileName).c_str(), FALSE));
        const std::wstring templatePath = m_folder + L"KorvanetFMT.db";
        ASSERT_TRUE(::CopyFileW((testing_support::ProgramFolder() + L"KorvanetFMT.db").c_str(), templatePath.c_str(),
                                FALSE));
        const std::wstring project = m_folder + L"shop.kvc";
        // The template is opened before the project is created, and a failure of either stops the
        // set-up here instead of surfacing later as a confusing load error.
        ASSERT_TRUE(m_project.OpenTemplate(templatePath));
        ASSERT_TRUE(m_project.CreateProject(project));
        SetProjectPaths(project);
        CreateProjectFilesFolder(project);
        settings::WriteText(Paths().loaderSettingsFile, settings::kConfig, project);
        // Two records, which the delivery test later expects as two rows of the operations table.
        // Tests that need other operations write over this file.
        WriteFileBytes(Paths().operationsPath, Ansi(L"1;1;Приёмка;1;2001\r\n2;2;Отгрузка;1;2002;1\r\n"));

        // The temporary files go to a folder whose path holds spaces and Cyrillic letters.
        m_temporaryFolder = m_programFolder.Path() + L"\\временные файлы 1\\";
        ASSERT_TRUE(::CreateDirectoryW(m_temporaryFolder.c_str(), nullptr));
        // TearDown puts the saved values back by position, 0 for TMP and 1 for TEMP, so the order
        // here must stay the same as there. The updater inherits both variables as a child
        // process.
        for (const wchar_t* name : {L"TMP", L"TEMP"}) {
            wchar_t value[MAX_PATH] = {};
            ::GetEnvironmentVariableW(name, value, MAX_PATH);
            m_savedTemp.push_back(value);
            ::SetEnvironmentVariableW(name, m_temporaryFolder.c_str());
        }

        // Boxes are recorded and answered at once, so none stops a test to wait for an operator.
        framework::SetMessageBoxResponder([this](HWND, const std::wstring& text, const std::wstring& caption, UINT flags) {
            m_boxes.push_back({text, caption, flags});
            return (flags & MB_YESNO) == MB_YESNO ? IDYES : IDOK;
        });
    }

    void TearDown() override
    {
        // The responder holds a pointer to this fixture and must be gone before the fixture is
        // destroyed.
        framework::SetMessageBoxResponder(nullptr);
        ::SetEnvironmentVariableW(L"TMP", m_savedTemp.size() > 0 ? m_savedTemp[0].c_str() : nullptr);
        ::SetEnvironmentVariableW(L"TEMP", m_savedTemp.size() > 1 ? m_savedTemp[1].c_str() : nullptr);
        // Releases the project's database before the temporary folder that holds it is removed.
        m_project.Close();
    }

    // The newest line of the exchange log without its time and seconds; empty for none.
    static std::wstring LastLogLine()
    {
        const auto lines = ReadExchangeLog(Paths().dataFolder, 1);
        // A line with another number of fields gives an empty text, so the comparison fails in the
        // test instead of reading past the end.
        if (lines.empty() || lines[0].size() != 9)
            return std::wstring();
        // Field 0 is the time and field 8 the seconds; both change from run to run. Fields 1 to 7
        // are joined, as in "окно;COM1;;конфигурация;0;2;...".
        std::wstring line = lines[0][1];
        for (size_t field = 2; field < 8; ++field)
            line += L";" + lines[0][field];
        return line;
    }

    // The build's temporary databases in the temporary folder.
    std::vector<std::wstring> TemporaryDatabases() const
    {
        return testsupport::FindFiles(m_temporaryFolder + L"kv_*");
    }

    // Runs the load dialog; the script drives it and must end it.
    INT_PTR Run(const std::wstring& port, std::function<void(CLoadConfigToTerminalDlg&)> script)
    {
        CLoadConfigToTerminalDlg dialog(m_project, port);
        // Prepared before DoModal, which blocks until the script has ended the dialog.
        ModalScript run([&] { script(dialog); });
        return dialog.DoModal();
    }

    // BM_CLICK is sent, not posted: it returns after the button's handler has finished, including
    // any message loop that the handler runs. Load and the tests count on the work being over on
    // the next line.
    static void Click(const framework::CWindow& d, int id) { d.SendDlgItemMessage(id, BM_CLICK); }

    // "Загрузка", watched from a timer while the wait dialog is up. With answerEnter the
    // test presses Enter in the updater's console, as the operator does after a failure.
    // An updater still running at killAtTick is ended from outside.
    LoadWatch Load(CLoadConfigToTerminalDlg& d, bool answerEnter, const std::wstring& screenshot = std::wstring(),
                   int killAtTick = kUpdaterLimitTicks)
    {
        LoadWatch watch;
        HWND invalidated = nullptr;
        std::vector<COLORREF> firstPicture;
        // Starts before the click because the whole load happens inside it. The function refers to
        // the locals above, which is sound because the ticker is declared after them and so
        // destroyed first.
        Ticker ticker(100, [&] {
            const HWND waiting = ThreadWindow(L"Сообщение");
            if (!waiting)
                return;
            ++watch.ticks;
            for (const std::wstring& name : TemporaryDatabases())
                watch.temporaryFiles.insert(name);
            const std::vector<COLORREF> picture = Picture(d.Animation());
            // The first picture is the reference; a single later one that differs is enough to
            // show that the animation ran.
            if (firstPicture.empty())
                firstPicture = picture;
            watch.animationPlayed = watch.animationPlayed || picture != firstPicture;
            // Checked before the block that invalidates, so the tick that asks for repainting
            // cannot count as its own proof. A later tick finding no update region means that the
            // window was painted in between.
            if (invalidated == waiting && !::GetUpdateRect(waiting, nullptr, FALSE))
                watch.repainted = true;
            if (!invalidated) {
                ::InvalidateRect(waiting, nullptr, TRUE);
                invalidated = waiting;
            }
            // About half a second into the wait, at 100 ms a tick. Equality makes it happen once.
            if (watch.ticks == 5 && !screenshot.empty()) {
                // The load dialog is shrunk here, its lower part cut off on purpose.
                testing_support::SaveScreenshot(d, screenshot);
                testing_support::SaveScreenshot(waiting, screenshot + L"-message");
                watch.layoutProblems = testing_support::LayoutProblems(waiting);
            }
            const DWORD updater = UpdaterProcessId();
            // Repeated on each tick until it succeeds, because the updater's console may not be
            // ready when the process first shows up. Once written, the key is not sent again.
            if (answerEnter && !watch.enterPressed && updater)
                watch.enterPressed = PressEnterInConsoleOf(updater);
            // The process is ended once, on exactly this tick, and its exit code becomes the one
            // the load reports.
            if (watch.ticks == killAtTick && updater)
                if (const HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, updater)) {
                    ::TerminateProcess(process, kKilledExitCode);
                    ::CloseHandle(process);
                }
        });
        // Returns when the load has finished, after any boxes it showed. By then the watch is
        // complete.
        Click(d, IDC_LOAD_CONFIG_START);
        return watch;
    }

    // Declared first and so destroyed last: the folder outlives the project that is kept in it.
    TempFolder m_programFolder;
    std::wstring m_folder;
    std::wstring m_temporaryFolder;
    std::vector<std::wstring> m_savedTemp;
    CConfigProject m_project;
    std::vector<Box> m_boxes;
};

TEST_F(LoadConfigWindowTest, LoadDeliversTheProjectDatabaseToTheTerminal)
{
    TempFolder simulatorFolder;
    TermSim terminal(simulatorFolder, "restart_ms=300\n");
    // The port text is of use only if the simulator is listening, so the test stops here
    // otherwise.
    ASSERT_TRUE(terminal.Listening());

    LoadWatch watch;
    // COM1 is handed in and then replaced in the field, so a successful delivery proves that the
    // typed port was the one used.
    Run(L"COM1", [&](CLoadConfigToTerminalDlg& d) {
        // The port typed into the field is used unchanged.
        d.SetDlgItemText(IDC_LOAD_CONFIG_PORT, terminal.PortText());
        watch = Load(d, false, L"load-config-waiting");
        EXPECT_EQ(watch.layoutProblems, std::vector<std::wstring>{});
        // Once at rest on its first frame, the picture stays.
        testing_support::PumpMessages(200);
        // Two pictures 300 ms apart must be equal. Were the animation still running, they would be
        // expected to differ.
        const std::vector<COLORREF> stopped = Picture(d.Animation());
        testing_support::PumpMessages(300);
        EXPECT_EQ(Picture(d.Animation()), stopped);
        Click(d, IDCANCEL);
    });

    EXPECT_EQ(m_boxes, std::vector<Box>{kLoaded});
    EXPECT_EQ(LastLogLine(), L"окно;" + terminal.PortText() + L";;конфигурация;0;0;Нет ошибок");
    // More than three ticks with the wait dialog up show that the thread kept handling messages
    // during the load.
    EXPECT_GT(watch.ticks, 3);
    EXPECT_TRUE(watch.animationPlayed);
    EXPECT_TRUE(watch.repainted);
    // Exactly one temporary database was seen during the load, and the next check finds none
    // afterwards.
    ASSERT_EQ(watch.temporaryFiles.size(), 1u);
    EXPECT_TRUE(TemporaryDatabases().empty());

    // GetProfileStringW reads win.ini, where the load has left the port it used.
    wchar_t telecom[64] = {};
    ::GetProfileStringW(L"Norvane", L"Telecom", L"", telecom, 64);
    EXPECT_EQ(telecom, terminal.PortText());

    const std::wstring delivered = terminal.StateFile(L"Application\\Pelvor\\mainbase.db");
    ASSERT_FALSE(ReadFileBytes(delivered).empty());
    std::wstring direct = m_folder + L"direct.db";
    // Builds the same database straight from the project and the operations file, as the yardstick
    // for the delivered one. Tables and rows are compared rather than bytes, since equal contents
    // do not need an equal file layout.
    ASSERT_TRUE(BuildTerminalDatabase(m_project, Paths().operationsPath, direct, -1));
    const auto contents = Contents(delivered);
    EXPECT_EQ(contents, Contents(direct));
    EXPECT_EQ(contents.at(L"operations").size(), 2u);
}

TEST_F(LoadConfigWindowTest, TwoLoadsInARowUseTwoTemporaryFiles)
{
    TempFolder simulatorFolder;
    // Saving takes a second, so the watch sees each temporary file.
    TermSim terminal(simulatorFolder, "start_program=update\nsaving_waits=4\n");
    ASSERT_TRUE(terminal.Listening());

    LoadWatch first, second;
    // Both loads run in one dialog, so the second also shows that the first left the dialog ready
    // for use.
    Run(terminal.PortText(), [&](CLoadConfigToTerminalDlg& d) {
        first = Load(d, false);
        second = Load(d, false);
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(m_boxes, (std::vector<Box>{kLoaded, kLoaded}));
    ASSERT_EQ(first.temporaryFiles.size(), 1u);
    ASSERT_EQ(second.temporaryFiles.size(), 1u);
    // The names differ although the first file was already removed and its name was free again.
    EXPECT_NE(*first.temporaryFiles.begin(), *second.temporaryFiles.begin());
    EXPECT_TRUE(TemporaryDatabases().empty());
}

// The updater's failures: its code in the message, the failure message, no file left.
TEST_F(LoadConfigWindowTest, UpdaterFailuresShowTheirCodeAndLeaveNoTemporaryFile)
{
    struct Case {
        const char* name;
        std::string scenario;  // empty: no terminal at all
        std::wstring port;     // typed into the field; empty: the simulator's
        int code;
        int killAtTick = kUpdaterLimitTicks;
    };
    // The last case uses a terminal that never restarts and ends the updater on tick 10, about a
    // second in. The exit code 99 then appears as "Ошибка обновления: 99", the same way as the
    // updater's own codes.
    const Case cases[] = {
        {"disc full", "start_program=update\nannounce_answer=DISC_FULL\n", L"", 10},
        {"nothing listening", "", L"tcp:127.0.0.1:1", 2},
        {"COM12, no such port", "", L"COM12", 2},
        {"updater killed", "restart_ms=never\n", L"", static_cast<int>(kKilledExitCode), 10},
    };
    for (const Case& c : cases) {
        // The fixture is shared by the cases, so boxes of the previous case have to go.
        m_boxes.clear();
        TempFolder simulatorFolder;
        // Declared after its folder, so the simulator is stopped before the folder is removed. It
        // stays empty for the cases without a terminal.
        std::unique_ptr<TermSim> terminal;
        std::wstring port = c.port;
        if (!c.scenario.empty()) {
            terminal = std::make_unique<TermSim>(simulatorFolder, c.scenario);
            ASSERT_TRUE(terminal->Listening()) << c.name;
            port = terminal->PortText();
        }
        LoadWatch watch;
        Run(L"COM1", [&](CLoadConfigToTerminalDlg& d) {
            d.SetDlgItemText(IDC_LOAD_CONFIG_PORT, port);
            // Enter is answered here because the updater waits for it in its console after a
            // failure; without it the load would go on until the tick limit.
            watch = Load(d, true, std::wstring(), c.killAtTick);
            Click(d, IDCANCEL);
        });
        EXPECT_TRUE(watch.enterPressed) << c.name;
        EXPECT_EQ(LastLogLine(), L"окно;" + port + L";;конфигурация;0;" + std::to_wstring(c.code) +
                                     L";Ошибка обновления: " + std::to_wstring(c.code))
            << c.name;
        // Two boxes in this order: first the code, then the general message that the terminal was
        // not updated.
        EXPECT_EQ(m_boxes, (std::vector<Box>{{L"Ошибка обновления: " + std::to_wstring(c.code), L"Ошибка!", MB_OK},
                                             kNotLoaded}))
            << c.name;
        EXPECT_EQ(watch.temporaryFiles.size(), 1u) << c.name;
        EXPECT_TRUE(TemporaryDatabases().empty()) << c.name;
        if (terminal) {
            EXPECT_TRUE(ReadFileBytes(terminal->StateFile(L"Application\\Pelvor\\mainbase.db")).empty()) << c.name;
        }
    }
}

TEST_F(LoadConfigWindowTest, MissingUpdaterCannotBeExecuted)
{
    ASSERT_TRUE(::DeleteFileW((m_folder + kUpdaterFileName).c_str()));
    Run(L"COM1", [&](CLoadConfigToTerminalDlg& d) {
        // No updater process can start here, so there is no console to answer.
        Load(d, false);
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(m_boxes, (std::vector<Box>{{L"Error! Cannot execute: " + m_folder + L"dravpush_pc.exe!", L"Ошибка!", MB_OK},
                                         kNotLoaded}));
    EXPECT_EQ(LastLogLine(), L"окно;COM1;;конфигурация;0;2;Error! Cannot execute: " + m_folder + L"dravpush_pc.exe!");
    // The temporary database is removed even though no updater ran to use it.
    EXPECT_TRUE(TemporaryDatabases().empty());
}

TEST_F(LoadConfigWindowTest, FailedBuildShowsItsErrorAndLeavesNoTemporaryFile)
{
    // Two operations with one identifier: the database refuses the second.
    WriteFileBytes(Paths().operationsPath, "1;1;A;1;2001\r\n1;1;B;1;2002\r\n");
    Run(L"COM1", [&](CLoadConfigToTerminalDlg& d) {
        Load(d, false);
        Click(d, IDCANCEL);
    });
    // Checked as an assertion because the next line reads the second box. The first box carries
    // the build error, whose words are left open.
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1], kNotLoaded);
    EXPECT_TRUE(TemporaryDatabases().empty());
}

TEST_F(LoadConfigWindowTest, MalformedOperationsWarnOnceAndTheLoadStillWorks)
{
    // The second record has three separators where the first has four. That one line discards the
    // whole list, so the dialog counts 0 operations and not 1.
    WriteFileBytes(Paths().operationsPath, "1;1;Priemka;1;2001\r\n2;1;Otgruzka;1\r\n");
    TempFolder simulatorFolder;
    TermSim terminal(simulatorFolder, "start_program=update\n");
    ASSERT_TRUE(terminal.Listening());
    int count = -1;
    size_t boxesAtOpening = 0;
    Run(terminal.PortText(), [&](CLoadConfigToTerminalDlg& d) {
        count = d.OperationCount();
        // Taken before the load to show that the warning comes with the opening. The final list
        // then holds it once, followed by the success box.
        boxesAtOpening = m_boxes.size();
        Load(d, false);
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(count, 0);
    EXPECT_EQ(boxesAtOpening, 1u);
    EXPECT_EQ(m_boxes, (std::vector<Box>{{L"Справочник операций содержит неправильного формата данные!", L"Ошибка!",
                                          MB_OK | MB_ICONEXCLAMATION},
                                         kLoaded}));
}

TEST_F(LoadConfigWindowTest, PortHandedInSelectsTheFirstEntryItBegins)
{
    struct Case {
        std::wstring handedIn;
        std::wstring setting;
        LRESULT selected;  // CB_ERR: the text stands in the edit field
        std::wstring shown;
    };
    // A handed-in text selects the first entry that starts with it, in either case: "US" finds
    // "USB" at position 8. "COM12" starts with "COM1" but no entry starts with "COM12", so it
    // stays as plain text. With nothing handed in, the saved setting is used.
    const Case cases[] = {
        {L"COM3", L"", 2, L"COM3"},
        {L"com3", L"", 2, L"COM3"},
        {L"COM12", L"", CB_ERR, L"COM12"},
        {L"tcp:127.0.0.1:7447", L"", CB_ERR, L"tcp:127.0.0.1:7447"},
        {L"US", L"", 8, L"USB"},
        {L"", L"usb", 8, L"USB"},
    };
    for (const Case& c : cases) {
        // Written before the dialog opens, which is when the setting is needed for the last case.
        settings::WriteText(Paths().loaderSettingsFile, settings::kPort, c.setting);
        // Neither a position nor CB_ERR, which is -1, so a script that never ran cannot pass for a
        // result.
        LRESULT selected = -2;
        std::wstring shown;
        Run(c.handedIn, [&](CLoadConfigToTerminalDlg& d) {
            selected = d.SendDlgItemMessage(IDC_LOAD_CONFIG_PORT, CB_GETCURSEL);
            shown = d.GetDlgItemText(IDC_LOAD_CONFIG_PORT);
            Click(d, IDCANCEL);
        });
        EXPECT_EQ(selected, c.selected) << testing::PrintToString(c.handedIn);
        EXPECT_EQ(shown, c.shown) << testing::PrintToString(c.handedIn);
    }
}

TEST_F(LoadConfigWindowTest, OpensShrunkAndPlusShowsTheWholeDialog)
{
    RECT shrunk{}, expanded{}, button{};
    // Each flag starts at the opposite of what is expected below, so the test fails if the script
    // does not run.
    bool plusVisible = false, plusAfter = true, portVisibleBefore = true;
    Run(L"COM1", [&](CLoadConfigToTerminalDlg& d) {
        ::GetWindowRect(d, &shrunk);
        ::GetWindowRect(d.GetDlgItem(IDC_LOAD_CONFIG_EXPAND), &button);
        plusVisible = ::IsWindowVisible(d.GetDlgItem(IDC_LOAD_CONFIG_EXPAND)) &&
                      ::IsWindowEnabled(d.GetDlgItem(IDC_LOAD_CONFIG_EXPAND));
        RECT port{};
        ::GetWindowRect(d.GetDlgItem(IDC_LOAD_CONFIG_PORT), &port);
        // Both rectangles are in screen coordinates, so a port field that begins at or below the
        // dialog's lower edge is cut off from view.
        portVisibleBefore = port.top < shrunk.bottom;
        testing_support::PumpMessages(1000);
        testing_support::SaveScreenshot(d, L"load-config-shrunk");

        Click(d, IDC_LOAD_CONFIG_EXPAND);
        ::GetWindowRect(d, &expanded);
        plusAfter = ::IsWindowVisible(d.GetDlgItem(IDC_LOAD_CONFIG_EXPAND));
        testing_support::PumpMessages();
        testing_support::SaveScreenshot(d, L"load-config-expanded");
        EXPECT_EQ(testing_support::LayoutProblems(d), std::vector<std::wstring>{});
        Click(d, IDCANCEL);
    });
    EXPECT_TRUE(plusVisible);
    // The shrunk dialog ends five pixels below the "+" button, measured on the screen, so a
    // changed layout moves the edge along with the button.
    EXPECT_EQ(shrunk.bottom, button.bottom + 5);
    EXPECT_FALSE(portVisibleBefore);
    EXPECT_FALSE(plusAfter);
    // The dialog grows downwards alone: the top edge and the width stay, and "+" has gone because
    // there is nothing left to open.
    EXPECT_EQ(expanded.top, shrunk.top);
    EXPECT_EQ(expanded.right - expanded.left, shrunk.right - shrunk.left);
    EXPECT_GT(expanded.bottom - expanded.top, shrunk.bottom - shrunk.top + 20);
}

TEST_F(LoadConfigWindowTest, CheckShowsTheSerialNumberAndWritesWinIni)
{
    TempFolder simulatorFolder;
    TermSim terminal(simulatorFolder, "device=SN-4711\n");
    ASSERT_TRUE(terminal.Listening());
    Run(terminal.PortText(), [&](CLoadConfigToTerminalDlg& d) {
        // Returns after the box with the result has been answered, so the dialog can be closed on
        // the next line.
        Click(d, IDC_LOAD_CONFIG_CHECK);
        Click(d, IDCANCEL);
    });
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, L"Сведения о терминале");
    EXPECT_EQ(m_boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    // The line breaks on both sides make sure that the number stands on a line of its own, with
    // nothing before or after it.
    EXPECT_NE(m_boxes[0].text.find(L"\nСерийный номер: SN-4711\n"), std::wstring::npos);
    EXPECT_EQ(LastLogLine(), L"окно;" + terminal.PortText() + L";SN-4711;идентификация;0;0;Нет ошибок");
    wchar_t telecom[64] = {};
    ::GetProfileStringW(L"Norvane", L"Telecom", L"", telecom, 64);
    EXPECT_EQ(telecom, terminal.PortText());
}

// "Проверка" against a slow and a silent terminal: the dialog keeps handling its messages,
// disabled under the small wait window, and shows the outcome as before.
TEST_F(LoadConfigWindowTest, CheckAgainstASlowOrSilentTerminalKeepsTheDialogResponsive)
{
    const struct {
        const char* name;
        std::string scenario;
        std::wstring options;
        const wchar_t* box;  // a part of the box that ends the check
    } cases[] = {
        {"slow", "device=SN-4711\n", L"--reply-delay-ms 400", L"\nСерийный номер: SN-4711\n"},
        {"silent", "silent=PING\n", L"", L"Ошибка! Терминал не отвечает!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder simulatorFolder;
        TermSim terminal(simulatorFolder, c.scenario, c.options);
        ASSERT_TRUE(terminal.Listening());
        m_boxes.clear();
        // Starts as true, so the later check for false passes only if the probe saw the dialog
        // disabled.
        bool dialogEnabled = true;
        ULONGLONG longestGap = 0, took = 0;
        Run(terminal.PortText(), [&](CLoadConfigToTerminalDlg& d) {
            // The probe's function returns false until the wait window is there and true after it
            // has looked at it, which is what Looked() reports afterwards.
            testing_support::CResponsivenessProbe probe([&] {
                // "#32770" is the class Windows gives to dialog windows; together with the title
                // it picks out the wait window.
                const HWND wait = ::FindWindowW(L"#32770", L"Проверка");
                if (!wait)
                    return false;
                dialogEnabled = ::IsWindowEnabled(d.GetHandle()) != FALSE;
                testing_support::SaveScreenshot(wait, L"load-config-check");
                return true;
            });
            const ULONGLONG start = ::GetTickCount64();
            Click(d, IDC_LOAD_CONFIG_CHECK);
            took = ::GetTickCount64() - start;
            longestGap = probe.LongestGapMs();
            EXPECT_TRUE(probe.Looked()) << "no wait window";
            Click(d, IDCANCEL);
        });
        // The check has to last over two seconds, or a short longest gap would prove nothing. A
        // dialog that froze throughout would show a gap about as long as the whole check, well
        // above the limit of one second.
        EXPECT_GT(took, 2000u);
        EXPECT_LT(longestGap, 1000u) << "the dialog stood still";
        EXPECT_FALSE(dialogEnabled);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_NE(m_boxes[0].text.find(c.box), std::wstring::npos) << testing::PrintToString(m_boxes[0].text);
    }
}

// Behind the box that shows the terminal, "+" does not open the dialog.
TEST_F(LoadConfigWindowTest, WhileABoxIsShownTheWindowsButtonsDoNothing)
{
    TempFolder simulatorFolder;
    TermSim terminal(simulatorFolder, "device=SN-4711\n");
    ASSERT_TRUE(terminal.Listening());
    testing_support::BoxOverWindow seen;
    bool plusShown = false;
    Run(terminal.PortText(), [&](CLoadConfigToTerminalDlg& d) {
        {
            // The inner block ends the watch before the "+" button is examined, so the state read
            // after it is the one the dialog was left in.
            testing_support::CBoxOverWindowWatch watch(d.GetHandle(), IDC_LOAD_CONFIG_EXPAND, IDOK);
            Click(d, IDC_LOAD_CONFIG_CHECK);
            seen = watch.Result();
        }
        plusShown = ::IsWindowVisible(d.GetDlgItem(IDC_LOAD_CONFIG_EXPAND)) != FALSE;
        Click(d, IDCANCEL);
    });
    // Searching backwards from position 0 can match at the very start alone, so this asks whether
    // the text begins with these words.
    EXPECT_EQ(seen.boxText.rfind(L"Программа: Pelvor", 0), 0u) << testing::PrintToString(seen.boxText);
    EXPECT_FALSE(seen.windowEnabled);
    EXPECT_FALSE(seen.clickReached);
    // "+" disappears when the dialog is opened out, so finding it still visible means that the
    // click behind the box had no effect.
    EXPECT_TRUE(plusShown);
}

TEST(UpdaterCommandLine, ProgramAndFileQuotedPortOneArgument)
{
    struct Case {
        std::wstring port;
        std::wstring expected;
    };
    const std::wstring program = L"C:\\Program Files\\Dravlink\\dravpush_pc.exe";
    const std::wstring file = L"C:\\Temp\\временные файлы\\kv_1.tmp";
    const std::wstring head = L"\"" + program + L"\" /p ";
    const std::wstring tail = L" /u \"" + file + L"\" \\Application\\Pelvor\\mainbase.db";
    // The port is quoted when it holds spaces or is empty. Quotes keep a text with "/u" inside it
    // one argument, and the empty pair holds the place of a missing port, so the arguments after
    // it do not move up.
    const Case cases[] = {
        {L"COM3", head + L"COM3" + tail},
        {L"tcp:127.0.0.1:7447", head + L"tcp:127.0.0.1:7447" + tail},
        {L"COM1 /u C:\\secret.txt x", head + L"\"COM1 /u C:\\secret.txt x\"" + tail},
        {L"", head + L"\"\"" + tail},
    };
    for (const Case& c : cases) {
        const std::wstring line = UpdaterCommandLine(program, c.port, file);
        EXPECT_EQ(line, c.expected);
        int count = 0;
        wchar_t** arguments = ::CommandLineToArgvW(line.c_str(), &count);
        // Split by Windows' own rules, the line must give six arguments: the program, /p, the
        // port, /u, the file and the target path.
        ASSERT_EQ(count, 6);
        EXPECT_EQ(arguments[2], c.port);
        EXPECT_EQ(arguments[4], file);
        ::LocalFree(arguments);
    }
}

TEST(OperationList, IdentifiersNamesAndTheStartPosition)
{
    TempFolder folder;
    const std::wstring path = folder.File(L"_opers.ux3");
    struct Case {
        const char* name;
        std::string bytes;
        OperationList::Outcome outcome;
        std::vector<int> ids;
        std::vector<std::wstring> names;
        size_t start;
    };
    // An identifier is read up to its first non-digit, so "7x" gives 7 and "abc" gives 0. In the
    // second case the identifiers are 0, 3, 0, 4, and the start is position 2, the last zero;
    // without any zero it is 0. One line with too few separators empties the whole result,
    // including the valid lines.
    const Case cases[] = {
        {"two lines", Ansi(L"5;1;Приёмка;1;2001\r\n7x;2;Отгрузка;1;2002;1\n"), OperationList::Outcome::Read, {5, 7},
         {L"Приёмка", L"Отгрузка"}, 0},
        {"last zero id wins", "0;1;A;1;1\n3;1;B;1;2\nabc;1;C;1;3\n4;1;D;1;4\n", OperationList::Outcome::Read,
         {0, 3, 0, 4}, {L"A", L"B", L"C", L"D"}, 2},
        {"three separators", "1;1;A;1;1\n2;1;B;1\n3;1;C;1;3\n", OperationList::Outcome::Malformed, {}, {}, 0},
        {"empty lines are no records", "\r\n1;1;A;1;1\n\n", OperationList::Outcome::Read, {1}, {L"A"}, 0},
        {"empty file", "", OperationList::Outcome::Read, {}, {}, 0},
    };
    for (const Case& c : cases) {
        WriteFileBytes(path, c.bytes);
        const OperationList list = ReadOperationList(path);
        EXPECT_EQ(list.outcome, c.outcome) << c.name;
        std::vector<int> ids;
        std::vector<std::wstring> names;
        for (const OperationEntry& operation : list.operations) {
            ids.push_back(operation.id);
            names.push_back(operation.name);
        }
        EXPECT_EQ(ids, c.ids) << c.name;
        EXPECT_EQ(names, c.names) << c.name;
        EXPECT_EQ(list.startPosition, c.start) << c.name;
    }
    // A missing file has an outcome of its own, unlike an empty one, which counts as read with no
    // operations.
    EXPECT_EQ(ReadOperationList(folder.File(L"none.ux3")).outcome, OperationList::Outcome::NoFile);
}

// "Загрузить в терминал" of the loader window: the two checks, the port, the dialog.
TEST_F(LoadConfigWindowTest, LoaderWindowButtonChecksProjectAndOperationsThenOpensTheDialog)
{
    struct Case {
        const char* name;
        bool project;
        std::string operations;
        std::vector<Box> boxes;
        bool opened;
    };
    const Case cases[] = {
        {"no project", false, "1;1;A;1;1\r\n", {{L"Не открыта конфигурация!", L"Ошибка!", MB_OK | MB_ICONEXCLAMATION}}, false},
        {"empty operations", true, "",
         {{L"Нельзя загружать конфигурацию без справочника операций!\nСоздайте справочник операций!", L"Внимание",
           MB_OK | MB_ICONSTOP}},
         false},
        {"operations", true, "1;1;A;1;1\r\n", {}, true},
    };
    for (const Case& c : cases) {
        WriteFileBytes(Paths().operationsPath, c.operations);
        settings::WriteText(Paths().loaderSettingsFile, settings::kPort, L"COM1");
        bool opened = false;
        std::wstring portInTheDialog;
        std::vector<Box> boxes;
        CDirsDlg window(nullptr);
        ModalScript run([&] {
            // SetUp has set a project, so it is taken away here, with the window already open.
            if (!c.project)
                SetProjectPaths(L"");
            window.SetDlgItemText(IDC_DIRS_PORT, L"com3");
            // Boxes shown while the window opened do not belong to the button under test.
            m_boxes.clear();
            // Prepared before the click, because the load dialog runs inside the click and nothing
            // after it executes until that dialog is closed.
            auto inTheDialog = std::make_unique<ModalScript>([&] {
                const framework::CWindow load(ThreadWindow(L"Загрузка конфигурационных файлов в терминал"));
                // Recorded rather than asserted, since in the refused cases no such window exists.
                opened = load.GetHandle() != nullptr;
                portInTheDialog = load.GetDlgItemText(IDC_LOAD_CONFIG_PORT);
                Click(load, IDCANCEL);
            });
            Click(window, IDC_DIRS_CONFIG_LOAD);
            // Withdraws the inner script, so that where no dialog opened it cannot run against a
            // later window.
            inTheDialog.reset();
            // Copied before the window closes, so boxes from closing are not counted.
            boxes = m_boxes;
            Click(window, IDCANCEL);
        });
        window.DoModal();
        // Puts the project path back for the next case, whether or not this one removed it.
        SetProjectPaths(m_folder + L"shop.kvc");

        EXPECT_EQ(boxes, c.boxes) << c.name;
        EXPECT_EQ(opened, c.opened) << c.name;
        if (c.opened) {
            // The dialog shows the matching entry "COM3", while the settings keep "com3" exactly
            // as typed. The COM1 written at the start of the case has been replaced.
            EXPECT_EQ(portInTheDialog, L"COM3");
            EXPECT_EQ(settings::ReadText(Paths().loaderSettingsFile, settings::kPort, L""), L"com3");
        }
    }
}

}  // namespace
