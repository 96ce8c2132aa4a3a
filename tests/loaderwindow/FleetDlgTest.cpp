// The fleet window driven by messages against several termsim.exe at once.
#include "BoxOverWindow.h"
#include "DialogPump.h"
#include "ModalScript.h"
#include "Layout.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "TermSim.h"
#include "settings/Paths.h"
#include "settings/Settings.h"
#include "exchange/ExchangeCodes.h"
#include "framework/MessageBox.h"
#include "loader/FleetDlg.h"
#include "resource.h"

#include <gmock/gmock.h>

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::ModalScript;
using testing_support::ReadFileBytes;
using testing_support::TempFolder;
using testing_support::TermSim;
using testing_support::TermSimInCradle;
using testing_support::WriteFileBytes;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::Not;
using ::testing::StartsWith;

// The values are the list's column indexes, handed unchanged to ListView_GetItemText, so their
// order must follow the window's columns.
enum Column { kPort, kTerminal, kProtocol, kState, kProgress, kResult, kLastExchange };

// The shared ground of the tests. A test sets up its simulators and the port setting first, then
// opens the window through Run, whose script clicks, pumps messages and copies what it sees into
// locals. The checks on those locals follow once the window is gone. m_fleet and m_setup belong to
// the fixture and not to the dialog, so a second Run in one test meets the rows left by the first.
class FleetWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before anything that goes through Paths(), such as the settings the tests write
        // ahead of opening the window.
        SetProgramPaths(m_folder.File(L"dravlink.exe"));
        m_setup.files.dataFolder = m_folder.Path() + L"\\";
        m_setup.files.waresPath = m_folder.File(L"shop_wares.ux7");
        // Only the wares directory is ticked, so an upload's progress and its resulting wares.txt
        // can be checked against the one file WriteWares makes.
        m_setup.directories.Set(DirectoryKind::Wares);
        m_setup.overwriteJournal = true;
        // Answers each box at once with IDOK and keeps its text, so a box never holds up the
        // script and the tests can compare both wording and number.
        framework::SetMessageBoxResponder([this](HWND, const std::wstring& text, const std::wstring&, UINT) {
            m_boxes.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The responder holds this fixture's address and must not outlive it.
        framework::SetMessageBoxResponder(nullptr);
    }

    // Each simulator gets a folder of its own, so the state files of several terminals do not mix.
    // The returned reference stays good when more terminals are added, because the vector moves
    // only the unique_ptrs. Listening is checked with EXPECT, as ASSERT cannot be used in a
    // function that returns a value.
    TermSim& Terminal(const std::string& scenario, const std::wstring& options = std::wstring())
    {
        // Pushed before the simulator, which is given this folder through back().
        m_simulatorFolders.push_back(std::make_unique<TempFolder>());
        m_terminals.push_back(std::make_unique<TermSim>(*m_simulatorFolders.back(), scenario, options));
        EXPECT_TRUE(m_terminals.back()->Listening());
        return *m_terminals.back();
    }

    // The ports of the terminals as the operator added them earlier.
    void RememberPorts()
    {
        // Ports go in by order of creation, which makes row i of the list the i-th terminal. Call
        // it after the last Terminal() and before Run; a terminal made later would be left out.
        std::wstring ports;
        for (const auto& terminal : m_terminals)
            ports += terminal->PortText() + L";";
        settings::WriteText(Paths().loaderSettingsFile, settings::kFleetPorts, ports);
    }

    // Record 7, for example, becomes "7;Ware 7;4607" with a CR LF end. One line per record lets
    // the tests count the newlines of the terminal's wares.txt.
    void WriteWares(int count) const
    {
        std::string bytes;
        for (int i = 1; i <= count; ++i)
            bytes += std::to_string(i) + ";Ware " + std::to_string(i) + ";460" + std::to_string(i) + "\r\n";
        WriteFileBytes(m_setup.files.waresPath, bytes);
    }

    // DoModal returns only when the window has closed, so the script has to be set up before it
    // and has to see to the closing. A failed ASSERT inside a script leaves just the lambda: the
    // test itself goes on after Run with whatever was collected until then.
    INT_PTR Run(std::function<void(CFleetDlg&)> script)
    {
        CFleetDlg dialog(m_fleet, m_setup, nullptr);
        ModalScript run([&] { script(dialog); });
        return dialog.DoModal();
    }

    // Takes up to 511 characters; a longer text is cut. The zeroed buffer gives an empty string
    // where nothing is written.
    static std::wstring Cell(const CFleetDlg& d, int row, Column column)
    {
        wchar_t text[512] = {};
        ListView_GetItemText(d.GetDlgItem(IDC_FLEET_LIST), row, column, text, 512);
        return text;
    }
    static bool Ticked(const CFleetDlg& d, int row)
    {
        return ListView_GetCheckState(d.GetDlgItem(IDC_FLEET_LIST), row) != FALSE;
    }
    static bool Enabled(const CFleetDlg& d, int id) { return ::IsWindowEnabled(d.GetDlgItem(id)) != FALSE; }
    // The message is sent, not posted, so the button's handler has run by the time this returns
    // and its effects can be checked on the next line.
    static void Click(const CFleetDlg& d, int id) { d.SendDlgItemMessage(id, BM_CLICK); }

    // Lets the window handle the workers' messages until the run has ended.
    static bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 30000)
    {
        // The unsigned difference stays right even when the tick count wraps to zero during the
        // wait.
        const DWORD start = ::GetTickCount();
        while (!done()) {
            // The condition is looked at before the clock, so a run that ends just at the limit
            // still counts as done. False means the time ran out.
            if (::GetTickCount() - start > limitMs)
                return false;
            testing_support::PumpMessages(20);
        }
        // The condition may come true while messages are still queued; this last round lets the
        // window show them before the cells are read.
        testing_support::PumpMessages(50);
        return true;
    }
    static bool PumpToTheEnd(const CFleetDlg& d)
    {
        // The run being over is not enough: the window must also have handled the end and given
        // the Find button back, or the next click could meet a disabled button.
        return PumpUntil([&] { return !d.Fleet().Running() && Enabled(d, IDC_FLEET_FIND); });
    }

    // A terminal in a cradle, its port among those added by hand.
    TermSimInCradle& Cradle(const std::string& scenario, const std::wstring& options = std::wstring())
    {
        // Writes the port list anew from all cradles at each call, so no RememberPorts is needed.
        // Both write the same key, and a test that mixed them would keep only the list written
        // last.
        m_cradles.push_back(std::make_unique<TermSimInCradle>(scenario, options));
        EXPECT_TRUE(m_cradles.back()->Terminal().Listening());
        std::wstring ports;
        for (const auto& cradle : m_cradles)
            ports += cradle->PortText() + L";";
        settings::WriteText(Paths().loaderSettingsFile, settings::kFleetPorts, ports);
        return *m_cradles.back();
    }
    static std::string JournalLines(int count)
    {
        std::string journal;
        for (int i = 1; i <= count; ++i)
            journal += "46000" + std::to_string(i) + ";1;1;1;1;501;100;15.12.2026 10:00:00;\n";
        return journal;
    }
    // The automatic exchange as the operator left it ticked, looking every second.
    void AutomaticLeftOn(bool clear)
    {
        const std::wstring& file = Paths().loaderSettingsFile;
        settings::WriteText(file, settings::kAutoExchange, L"1");
        // With clear on, a terminal whose cycle succeeded is expected to have an empty journal
        // afterwards.
        settings::WriteText(file, settings::kAutoClearJournal, clear ? L"1" : L"0");
        settings::WriteText(file, settings::kAutoPollSeconds, L"1");
    }
    std::wstring Setting(const wchar_t* key) const
    {
        // The default "absent" tells a missing key from a stored "0" or "1".
        return settings::ReadText(Paths().loaderSettingsFile, key, L"absent");
    }
    static bool Checked(const CFleetDlg& d, int id) { return d.SendDlgItemMessage(id, BM_GETCHECK) == BST_CHECKED; }

    TempFolder m_folder;
    std::vector<std::unique_ptr<TermSimInCradle>> m_cradles;
    // Declared before m_terminals: members are destroyed in reverse order, so the simulators end
    // before the folders they were given go away.
    std::vector<std::unique_ptr<TempFolder>> m_simulatorFolders;
    std::vector<std::unique_ptr<TermSim>> m_terminals;
    std::vector<std::wstring> m_boxes;
    FleetWindowSetup m_setup;  // what the loader window hands over: the wares ticked
    CFleet m_fleet;  // as the loader window keeps it between the window's openings
};

// The four rows run side by side, and each must keep its own state, text, code and log line
// whatever the others meet.
TEST_F(FleetWindowTest, FindThenUploadToAGoodARefusingASilentAndADroppingTerminalEachEndsWithItsOwnResult)
{
    WriteWares(50);
    TermSim& good = Terminal("device=SN-0001\n");
    // The reply's number 3 and its text come back in the row as code 203 and as the start of the
    // result text.
    TermSim& refusing = Terminal("device=SN-0002\nsync_reply=ERR;3;Нет данных\n");
    Terminal("silent=PING\n");
    // The 20th frame of a connection comes inside the wares directory.
    TermSim& dropping = Terminal("device=SN-0004\ndrop_after=20\n");
    RememberPorts();

    std::vector<std::wstring> ports, afterFind, results, lastExchanges;
    std::vector<bool> ticks;
    std::vector<int> codes;
    const INT_PTR result = Run([&](CFleetDlg& d) {
        for (int row = 0; row < 4; ++row)
            ports.push_back(Cell(d, row, kPort));
        Click(d, IDC_FLEET_FIND);
        // Checked straight after the click, before any pumping: the buttons must switch as the run
        // starts, not when its first message arrives.
        EXPECT_FALSE(Enabled(d, IDC_FLEET_UPLOAD));
        EXPECT_TRUE(Enabled(d, IDC_FLEET_STOP));
        ASSERT_TRUE(PumpToTheEnd(d));
        for (int row = 0; row < 4; ++row) {
            // Find ticks the rows that answered and leaves the silent one without a tick.
            ticks.push_back(Ticked(d, row));
            afterFind.push_back(Cell(d, row, kTerminal) + L"|" + Cell(d, row, kProtocol) + L"|" +
                                Cell(d, row, kState));
        }
        // The silent one is ticked by hand: it shall fail in the upload on its own.
        ListView_SetCheckState(d.GetDlgItem(IDC_FLEET_LIST), 2, TRUE);

        Click(d, IDC_FLEET_UPLOAD);
        // The close requests below must meet a run in progress, so wait for the first row to show
        // some. The second condition keeps a run that ended early from using up the whole time
        // limit.
        ASSERT_TRUE(PumpUntil([&] { return Cell(d, 0, kProgress) != L"" || !d.Fleet().Running(); }));
        // Neither the close button nor Esc ends the window while the exchanges run (the
        // silent terminal's wait holds the run for 3 s; the screenshot may take a while).
        d.SendMessage(WM_CLOSE);
        // WM_CLOSE and this command must each bring the box, which is why the same text is
        // expected twice in m_boxes.
        d.SendMessage(WM_COMMAND, IDCANCEL);
        testing_support::SaveScreenshot(d, L"fleet-running");
        ASSERT_TRUE(PumpToTheEnd(d));
        for (int row = 0; row < 4; ++row) {
            results.push_back(Cell(d, row, kState) + L"|" + Cell(d, row, kResult));
            codes.push_back(d.Fleet().Row(row).resultCode);
            lastExchanges.push_back(Cell(d, row, kLastExchange));
        }
        testing_support::SaveScreenshot(d, L"fleet");
        EXPECT_EQ(testing_support::LayoutProblems(d), std::vector<std::wstring>{});
        // With the run over the same button closes the window without a box; a third text in
        // m_boxes would fail the test.
        Click(d, IDCANCEL);
    });

    EXPECT_EQ(result, IDCANCEL);
    EXPECT_THAT(ports, ElementsAre(good.PortText(), refusing.PortText(), m_terminals[2]->PortText(),
                                   dropping.PortText()));
    EXPECT_THAT(ticks, ElementsAre(true, true, false, true));
    // Each entry is terminal, protocol and state. The silent terminal never told its name or
    // protocol, so both parts before its state are empty.
    EXPECT_THAT(afterFind, ElementsAre(L"Pelvor 4.3.5.0, SN-0001|3|Готово", L"Pelvor 4.3.5.0, SN-0002|3|Готово",
                                       L"||Ошибка", L"Pelvor 4.3.5.0, SN-0004|3|Готово"));
    EXPECT_THAT(results, ElementsAre(L"Готово|Справочники загружены успешно!",
                                     L"Ошибка|Нет данных Загрузка справочников отменена!",
                                     L"Ошибка|Ошибка! Терминал не отвечает! (порт " + m_terminals[2]->PortText() + L")",
                                     ::testing::StartsWith(L"Ошибка|Ошибка обмена!")));
    // A terminal that never answers and one that drops the connection midway share one code, shown
    // as 4 in the log lines below.
    EXPECT_THAT(codes, ElementsAre(0, 203, kTerminalNotAnswering, kTerminalNotAnswering));
    // Each row's newest line of the exchange log, "HH:MM:SS source, exchange, код N" (a test
    // that runs over midnight sees the date before the time).
    EXPECT_THAT(lastExchanges, ElementsAre(EndsWith(L" терминалы, справочники, код 0"),
                                           EndsWith(L" терминалы, справочники, код 203"),
                                           EndsWith(L" терминалы, справочники, код 4"),
                                           EndsWith(L" терминалы, справочники, код 4")));
    // "HH:" puts the first colon at index 2. With a date of ten characters and a space in front it
    // moves by 11 to 13.
    const size_t colon = lastExchanges[0].find(L':');
    EXPECT_TRUE(colon == 2 || colon == 13) << testing::PrintToString(lastExchanges[0]);
    const std::string wares = ReadFileBytes(good.StateFile(L"wares.txt"));
    EXPECT_EQ(std::count(wares.begin(), wares.end(), '\n'), 50);
    EXPECT_TRUE(ReadFileBytes(refusing.StateFile(L"wares.txt")).empty());
    // The drop came in the middle of the directory, and the part already sent must not show up as
    // wares.
    EXPECT_TRUE(ReadFileBytes(dropping.StateFile(L"wares.txt")).empty());
    EXPECT_THAT(m_boxes, ElementsAre(L"Идёт обмен с терминалами. Чтобы закрыть окно, нажмите \"Остановить\".",
                                     L"Идёт обмен с терминалами. Чтобы закрыть окно, нажмите \"Остановить\"."));
}

// "Остановить" ends a slow upload and a slow journal download at their next safe point;
// a close asked for after it ends the window once the run has ended.
TEST_F(FleetWindowTest, StopEndsTheRunningExchangesAndThenTheWindowCloses)
{
    // The large counts together with the delayed replies keep both exchanges running long enough
    // to be stopped midway.
    WriteWares(2000);
    TermSim& slow = Terminal("device=SN-0042\n", L"--protocol 1 --reply-delay-ms 15");
    std::string journal;
    for (int i = 1; i <= 3000; ++i)
        journal += "46000" + std::to_string(i) + ";1;1;1;1;501;100;15.12.2026 10:00:00;\n";
    WriteFileBytes(slow.StateFile(L"journal.txt"), journal);
    const std::wstring journalFile = m_setup.files.dataFolder + L"journal_SN-0042.txt";
    // An earlier download's file, there to show at the end that a stopped download leaves it as it
    // was.
    WriteFileBytes(journalFile, "earlier\r\n");
    RememberPorts();

    const struct {
        int button;
        // The request that must not have reached the terminal when the exchange was stopped.
        const char* notSent;
    } runs[] = {{IDC_FLEET_UPLOAD, "CMD 003"}, {IDC_FLEET_DOWNLOAD, "CMD 004"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.notSent);
        // Both passes share the fixture, so the texts of the first would otherwise count in the
        // second.
        m_boxes.clear();
        std::wstring state, text, progress;
        const INT_PTR result = Run([&](CFleetDlg& d) {
            ListView_SetCheckState(d.GetDlgItem(IDC_FLEET_LIST), 0, TRUE);
            Click(d, run.button);
            // Past ten steps the exchange is well under way; the short pumping after it lets the
            // progress cell catch up with the row.
            ASSERT_TRUE(PumpUntil([&] { return d.Fleet().Row(0).steps > 10; }));
            testing_support::PumpMessages(150);
            progress = Cell(d, 0, kProgress);
            // Asked for before the stop, closing only brings the box. The same click after the
            // stop brings none and is remembered until the run ends, so exactly one box is
            // expected.
            Click(d, IDCANCEL);
            if (run.button == IDC_FLEET_UPLOAD)
                testing_support::SaveScreenshot(d, L"fleet-stopping");
            Click(d, IDC_FLEET_STOP);
            EXPECT_FALSE(Enabled(d, IDC_FLEET_STOP));
            Click(d, IDCANCEL);
            // The window ends by itself when the run has ended; the script only waits for that.
            EXPECT_TRUE(PumpUntil([&] { return !d.Fleet().Running(); }));
            // Read from the fleet and not from the list's cells, since the window may already be
            // closing at this point.
            state = d.Fleet().Row(0).state == RowState::Stopped ? L"stopped" : L"not stopped";
            text = d.Fleet().Row(0).resultText;
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(state, L"stopped");
        EXPECT_EQ(text, L"Обмен остановлен оператором!");
        // The upload counts the directory's records, the journal its announced lines.
        const std::wstring prefix = run.button == IDC_FLEET_UPLOAD ? L"Справочник товаров: " : L"";
        // The upload's cell looks like "Справочник товаров: 57 / 2000", the journal's like "57 /
        // 3000".
        const std::wstring total = run.button == IDC_FLEET_UPLOAD ? L" / 2000" : L" / 3000";
        // Stops the test on a text that is too short, for which the size subtraction two lines
        // below would wrap round.
        ASSERT_GT(progress.size(), prefix.size() + total.size()) << testing::PrintToString(progress);
        EXPECT_EQ(progress.substr(0, prefix.size()), prefix);
        EXPECT_EQ(progress.substr(progress.size() - total.size()), total);
        // stoi stops at the blank, so "57 / 2000" gives 57.
        const int steps = std::stoi(progress.substr(prefix.size()));
        EXPECT_GT(steps, 10);
        EXPECT_LT(steps, run.button == IDC_FLEET_UPLOAD ? 2000 : 3000);
        EXPECT_EQ(m_boxes.size(), 1u);
        EXPECT_THAT(slow.Requests(), Not(Contains(run.notSent)));
    }
    EXPECT_TRUE(ReadFileBytes(slow.StateFile(L"wares.txt")).empty());
    EXPECT_EQ(ReadFileBytes(journalFile), "earlier\r\n");
}

// The rows keep their ticks and results from one opening of the window to the next; the
// window is resized as the operator drags its frame: the list grows, the buttons keep to
// their edges, and every column can be seen whole.
TEST_F(FleetWindowTest, ReopenedWindowShowsTheLastResultsAndGrowsWithItsFrame)
{
    Terminal("device=SN-0001\n");
    TermSim& silent = Terminal("silent=PING\n");
    RememberPorts();
    // The first opening only fills the fleet; the second one starts no exchange, so what it shows
    // can come only from m_fleet.
    Run([&](CFleetDlg& d) {
        Click(d, IDC_FLEET_FIND);
        ASSERT_TRUE(PumpToTheEnd(d));
        Click(d, IDCANCEL);
    });

    std::vector<std::wstring> results;
    std::vector<bool> ticks;
    int columnsWidth = 0;
    RECT listBefore{}, listAfter{}, closeBefore{}, closeAfter{}, findBefore{}, findAfter{}, clientAfter{};
    RECT clientBefore{};
    // Coordinates are taken relative to the dialog's client area, so moving the window to the
    // screen's corner while resizing it does not disturb the before and after comparison.
    const auto inClient = [](const CFleetDlg& d, int id) {
        RECT rect{};
        ::GetWindowRect(d.GetDlgItem(id), &rect);
        ::MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    };
    Run([&](CFleetDlg& d) {
        const HWND list = d.GetDlgItem(IDC_FLEET_LIST);
        for (int row = 0; row < 2; ++row) {
            ticks.push_back(Ticked(d, row));
            results.push_back(Cell(d, row, kState) + L"|" + Cell(d, row, kResult));
        }
        // Adds up the columns from the port to the result; kLastExchange comes after them and is
        // not part of the sum.
        for (int column = 0; column <= kResult; ++column)
            columnsWidth += ListView_GetColumnWidth(list, column);
        RECT client{};
        ::GetClientRect(list, &client);
        EXPECT_LE(columnsWidth, client.right) << "a column is cut off";

        ::GetClientRect(d, &clientBefore);
        listBefore = inClient(d, IDC_FLEET_LIST);
        closeBefore = inClient(d, IDCANCEL);
        findBefore = inClient(d, IDC_FLEET_FIND);
        RECT window{};
        ::GetWindowRect(d, &window);
        // As far as the screen leaves room (the window may already be as wide as the screen).
        const int width = std::min<int>(window.right - window.left + 240, ::GetSystemMetrics(SM_CXSCREEN));
        ::SetWindowPos(d, nullptr, 0, 0, width, window.bottom - window.top + 160, SWP_NOZORDER);
        testing_support::PumpMessages(100);
        listAfter = inClient(d, IDC_FLEET_LIST);
        closeAfter = inClient(d, IDCANCEL);
        findAfter = inClient(d, IDC_FLEET_FIND);
        ::GetClientRect(d, &clientAfter);
        testing_support::SavePaintedScreenshot(d, L"fleet-resized");
        EXPECT_EQ(testing_support::LayoutProblems(d), std::vector<std::wstring>{});
        Click(d, IDCANCEL);
    });
    EXPECT_THAT(ticks, ElementsAre(true, false));
    EXPECT_THAT(results, ElementsAre(L"Готово|Нет ошибок",
                                     L"Ошибка|Ошибка! Терминал не отвечает! (порт " + silent.PortText() + L")"));
    // The real growth of the client area is the measure, not the 240 asked for: on a narrow screen
    // grownX may be smaller, and the checks below still hold.
    const int grownX = clientAfter.right - clientBefore.right;
    const int grownY = clientAfter.bottom - clientBefore.bottom;
    EXPECT_GT(grownY, 100);
    // The list is tied to all four sides and takes up the growth. The close button follows the
    // right and bottom edges, the Find button only the bottom one.
    EXPECT_EQ(listAfter.right - listBefore.right, grownX);
    EXPECT_EQ(listAfter.bottom - listBefore.bottom, grownY);
    EXPECT_EQ(listAfter.left, listBefore.left);
    EXPECT_EQ(closeAfter.right - closeBefore.right, grownX);
    EXPECT_EQ(closeAfter.top - closeBefore.top, grownY);
    EXPECT_EQ(findAfter.left, findBefore.left);
    EXPECT_EQ(findAfter.top - findBefore.top, grownY);
}

// Behind the reminder to tick directories, "Добавить" takes no click.
TEST_F(FleetWindowTest, WhileABoxIsShownTheWindowsButtonsDoNothing)
{
    // With no directory ticked, the upload click ends in the reminder instead of an exchange.
    m_setup.directories = CPendingUploadSet();
    testing_support::BoxOverWindow seen;
    Run([&](CFleetDlg& d) {
        {
            // Must stand before the click, which does not return until the box has been answered.
            // The inner block ends the watch before the window is closed.
            testing_support::CBoxOverWindowWatch watch(d.GetHandle(), IDC_FLEET_ADD, IDOK);
            Click(d, IDC_FLEET_UPLOAD);
            seen = watch.Result();
        }
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(seen.boxText, L"Выберите галочками справочники, которые необходимо загрузить!");
    EXPECT_FALSE(seen.windowEnabled);
    EXPECT_FALSE(seen.clickReached);
    EXPECT_EQ(seen.boxesAskedByClick, 0);
    // The reminder went to the watch and not to the fixture's responder.
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(FleetWindowTest, PortsAddedAndRemovedByHandAreKeptInTheSettings)
{
    std::vector<std::wstring> rows;
    Run([&](CFleetDlg& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_FLEET_PORT), L"tcp:");
        // The third port repeats the first and must be turned down with a box, leaving two rows.
        for (const wchar_t* port : {L"tcp:10.0.0.5:7447", L"tcp:10.0.0.6:7447", L"tcp:10.0.0.5:7447"}) {
            d.SetDlgItemText(IDC_FLEET_PORT, port);
            Click(d, IDC_FLEET_ADD);
        }
        // Removing goes by the selected row, not by the ticks.
        ListView_SetItemState(d.GetDlgItem(IDC_FLEET_LIST), 0, LVIS_SELECTED, LVIS_SELECTED);
        Click(d, IDC_FLEET_REMOVE);
        for (int row = 0; row < static_cast<int>(d.Fleet().Count()); ++row)
            rows.push_back(Cell(d, row, kPort));
        // The rows were copied before this search; the setting is read after it, so a port that
        // fails to answer must still be kept.
        Click(d, IDC_FLEET_FIND);
        ASSERT_TRUE(PumpToTheEnd(d));
        Click(d, IDCANCEL);
    });
    EXPECT_THAT(rows, ElementsAre(L"tcp:10.0.0.6:7447"));
    EXPECT_THAT(m_boxes, ElementsAre(L"Порт \"tcp:10.0.0.5:7447\" уже есть в списке или не задан!"));
    // The window writes a single port without a closing ";", while the lists the tests write end
    // in one.
    EXPECT_EQ(settings::ReadText(Paths().loaderSettingsFile, settings::kFleetPorts, L""), L"tcp:10.0.0.6:7447");
}

// Opened with "Автообмен" left on, the window watches every port at once: a terminal placed
// in its cradle gets its journal and the directories, one that refuses its journal ends
// with its error, an empty cradle waits; closing the window ends a running cycle at its
// safe point and then the window, and the box stays on for the next opening.
TEST_F(FleetWindowTest, AutomaticExchangeRunsEachPlacedTerminalsCycleAndClosingEndsItAtASafePoint)
{
    WriteWares(30);
    TermSimInCradle& good = Cradle("device=SN-0001\n");
    TermSimInCradle& refusing = Cradle("device=SN-0002\nrefuse=CMD 021\n");
    TermSimInCradle& empty = Cradle("device=SN-0003\n");
    TermSimInCradle& slow = Cradle("device=SN-0004\n", L"--protocol 1 --reply-delay-ms 5");
    good.WriteJournal(JournalLines(5));
    refusing.WriteJournal(JournalLines(2));
    slow.WriteJournal(JournalLines(3000));
    // The journals are written before the terminals are placed, so the first look at a port
    // already finds them. The third cradle stays empty on purpose.
    for (TermSimInCradle* cradle : {&good, &refusing, &slow})
        cradle->Place();
    AutomaticLeftOn(true);

    bool boxesOn = false, findEnabled = true, stopEnabled = false;
    std::vector<std::wstring> rows;
    std::wstring slowState, lastExchange;
    const INT_PTR result = Run([&](CFleetDlg& d) {
        boxesOn = Checked(d, IDC_FLEET_AUTO) && Checked(d, IDC_FLEET_AUTO_CLEAR);
        findEnabled = Enabled(d, IDC_FLEET_FIND);
        stopEnabled = Enabled(d, IDC_FLEET_STOP);
        // Waits until three different situations stand side by side: one cycle finished, one
        // failed, and one more than 50 steps into its journal.
        ASSERT_TRUE(PumpUntil([&] {
            return Cell(d, 0, kState) == L"Готово" && Cell(d, 1, kState) == L"Ошибка" &&
                   d.Automatic().Row(3).shown.steps > 50;
        }));
        testing_support::PumpMessages(150);
        for (int row = 0; row < 4; ++row)
            rows.push_back(Cell(d, row, kTerminal) + L"|" + Cell(d, row, kState) + L"|" + Cell(d, row, kResult));
        lastExchange = Cell(d, 0, kLastExchange);
        // Holds the slow row's progress text, "n / 3000", not its state.
        slowState = Cell(d, 3, kProgress);
        testing_support::SaveScreenshot(d, L"fleet-auto");
        EXPECT_EQ(testing_support::LayoutProblems(d), std::vector<std::wstring>{});
        // Unlike a run started by hand, the automatic exchange needs no stop first: one close
        // request is enough and no box may appear.
        d.SendMessage(WM_CLOSE);
        // The window ends by itself when the cycle has stopped.
        EXPECT_TRUE(PumpUntil([&] { return !d.Automatic().Running(); }));
    });

    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(boxesOn);
    EXPECT_FALSE(findEnabled);
    EXPECT_TRUE(stopEnabled);
    // Five lines of 44 bytes make 220, and one more byte per line gives 225.
    EXPECT_EQ(ReadFileBytes(m_setup.files.dataFolder + L"journal_SN-0001.txt").size(), JournalLines(5).size() + 5);
    // The rows are indexed below, so a script that ended early must stop the test here.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], L"Pelvor 4.3.5.0, SN-0001|Готово|Журнал выгружен в journal_SN-0001.txt! Журнал терминала "
                       L"очищен. Справочники загружены успешно!");
    EXPECT_THAT(rows[1], StartsWith(L"Pelvor 4.3.5.0, SN-0002|Ошибка|Ошибка обмена!"));
    EXPECT_EQ(rows[2], L"|Ожидание|");
    EXPECT_EQ(rows[3], L"Pelvor 4.3.5.0, SN-0004|Идёт обмен|");
    EXPECT_THAT(slowState, EndsWith(L" / 3000"));
    EXPECT_THAT(lastExchange, EndsWith(L" автообмен, справочники, код 0"));
    // The journal is cleared only where the cycle succeeded; the refused and the interrupted
    // terminal must keep every line, or records would be lost.
    EXPECT_EQ(good.Journal(), "");
    EXPECT_EQ(refusing.Journal(), JournalLines(2));
    EXPECT_EQ(slow.Journal(), JournalLines(3000));
    EXPECT_EQ(slow.Sent("CMD 004"), 0);
    EXPECT_EQ(slow.Sent("CMD 001"), 0);
    EXPECT_EQ(empty.Sent("CMD --h"), 0);
    const std::string wares = ReadFileBytes(good.Terminal().StateFile(L"wares.txt"));
    EXPECT_EQ(std::count(wares.begin(), wares.end(), '\n'), 30);
    EXPECT_TRUE(ReadFileBytes(refusing.Terminal().StateFile(L"wares.txt")).empty());
    // Closing the window is not switching off: the setting stays "1", whereas un-ticking or
    // stopping turns it to "0".
    EXPECT_EQ(Setting(settings::kAutoExchange), L"1");
    EXPECT_TRUE(m_boxes.empty());
}

// Un-ticking "Автообмен" ends the watch and lets a running cycle finish; "Остановить" ends
// the cycle at its safe point. Either way the box and its setting go off, and the fleet's
// buttons act again.
TEST_F(FleetWindowTest, UntickingAutomaticExchangeLetsTheCycleFinishStopEndsIt)
{
    const struct {
        int control;
        const wchar_t* state;
        // Tells whether the journal must have arrived whole: yes when the cycle may finish, no
        // when it is stopped.
        bool journalCame;
    } runs[] = {{IDC_FLEET_AUTO, L"Готово", true}, {IDC_FLEET_STOP, L"Остановлен", false}};
    WriteWares(10);
    for (const auto& run : runs) {
        SCOPED_TRACE(run.state);
        // Ends the earlier case's simulator and leaves its port out of the list that Cradle writes
        // next.
        m_cradles.clear();
        TermSimInCradle& slow = Cradle("device=SN-0009\n", L"--protocol 1 --reply-delay-ms 5");
        slow.WriteJournal(JournalLines(800));
        slow.Place();
        // The first case leaves a complete journal under this name; it is deleted so that the
        // stopped case can be seen to produce none.
        const std::wstring journal = m_setup.files.dataFolder + L"journal_SN-0009.txt";
        ::DeleteFileW(journal.c_str());
        // Set again in each pass, because the pass before ends with the setting at "0".
        AutomaticLeftOn(false);
        std::wstring state;
        bool boxOn = true, findEnabled = false;
        Run([&](CFleetDlg& d) {
            // The fleet keeps the earlier case's port: this terminal's row is the last one.
            const size_t row = d.Fleet().Count() - 1;
            // The control must be used in the middle of a cycle; un-ticking before one had begun
            // would leave nothing to finish.
            ASSERT_TRUE(PumpUntil([&] { return d.Automatic().Row(row).shown.steps > 20; }));
            Click(d, run.control);
            // Twice the usual limit, as the un-ticked cycle still has to take in all 800 delayed
            // lines.
            ASSERT_TRUE(PumpUntil([&] { return !d.Automatic().Running(); }, 60000));
            boxOn = Checked(d, IDC_FLEET_AUTO);
            findEnabled = Enabled(d, IDC_FLEET_FIND);
            const FleetRow shown = d.Automatic().Row(row).shown;
            state = (shown.state == RowState::Succeeded ? L"Готово"
                     : shown.state == RowState::Stopped ? L"Остановлен" : L"other") + std::wstring(L"|") +
                    shown.resultText;
            Click(d, IDCANCEL);
        });
        EXPECT_THAT(state, StartsWith(std::wstring(run.state) + L"|"));
        EXPECT_FALSE(boxOn);
        EXPECT_TRUE(findEnabled);
        EXPECT_EQ(Setting(settings::kAutoExchange), L"0");
        // For 800 lines the text has 36692 bytes and the file 37492. A stopped cycle must leave
        // nothing, not a shortened journal.
        EXPECT_EQ(ReadFileBytes(journal).size(), run.journalCame ? JournalLines(800).size() + 800 : 0u);
        // The request goes out only in the case whose journal came whole.
        EXPECT_EQ(slow.Sent("CMD 004") > 0, run.journalCame);
    }
}

}  // namespace
