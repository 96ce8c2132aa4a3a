// "Печать" of the loader window: the report opened in Wine's own Notepad, and the message
// for a report that another program holds open.
#include "ModalScript.h"
#include "Screenshot.h"
#include "settings/Paths.h"
#include "loader/DirsDlg.h"
#include "resource.h"
#include "tests/config/ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using testing_support::ModalScript;

// A top-level window of Notepad, or null.
HWND FindNotepad()
{
    // The search goes by window class alone, so a Notepad opened by anything else would match too;
    // the first test therefore asserts that none is open beforehand.
    return ::FindWindowW(L"Notepad", nullptr);
}

// Waits up to the deadline for the condition, letting this thread's windows work meanwhile.
bool WaitFor(const std::function<bool()>& condition, DWORD deadlineMs)
{
    const DWORD start = ::GetTickCount();
    while (!condition()) {
        if (::GetTickCount() - start > deadlineMs)
            return false;
        testing_support::PumpMessages(50);
    }
    return true;
}

// Gives each test a current project and the path where its report is expected. The project is
// closed again in SetUp, so the fixture does not keep it open while the loader window runs.
class PrintButtonTest : public testsupport::ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        CConfigProject project;
        CreateCurrentProject(project, L"shop.kvc");
        project.Close();
        m_report = Paths().dataFolder + L"configuration.txt";
    }

    // Runs the loader window; the script presses its buttons and ends it.
    void Run(const std::function<void(CDirsDlg&)>& script)
    {
        CDirsDlg window(nullptr);
        // EndDialog stands outside the inner script, so the window also ends when an ASSERT in
        // that script returns early; without it DoModal would keep waiting.
        ModalScript run([&] {
            script(window);
            window.EndDialog(IDCANCEL);
        });
        window.DoModal();
    }

    static void Print(const CDirsDlg& window) { window.SendDlgItemMessage(IDC_DIRS_CONFIG_PRINT, BM_CLICK); }

    std::wstring m_report;
};

TEST_F(PrintButtonTest, ReportOpensInNotepadWhichClosesAgain)
{
    ASSERT_EQ(FindNotepad(), nullptr);
    std::wstring title;
    bool closed = false;
    Run([&](CDirsDlg& window) {
        Print(window);
        ASSERT_TRUE(WaitFor([] { return FindNotepad() != nullptr; }, 30000)) << "Notepad did not start";
        HWND notepad = FindNotepad();
        // Half a second lets Notepad load the file and put its name in the title before the title
        // is read.
        testing_support::PumpMessages(500);
        wchar_t text[512] = {};
        ::GetWindowTextW(notepad, text, 512);
        title = text;
        testing_support::SaveWindowScreenshot(notepad, testing_support::ScreenshotFolder() + L"print-notepad.png");
        ::PostMessageW(notepad, WM_CLOSE, 0, 0);
        // WM_CLOSE is only posted, so the window disappears some time later. The flag stays false
        // if the script stopped at an earlier ASSERT.
        closed = WaitFor([] { return FindNotepad() == nullptr; }, 10000);
    });
    // Searching backwards from position 0 can match only at the start, so this checks a prefix and
    // leaves the rest of the title open.
    EXPECT_EQ(title.rfind(L"configuration", 0), 0u) << std::string(title.begin(), title.end());
    EXPECT_TRUE(closed);
    EXPECT_TRUE(m_boxes.Boxes().empty());
    EXPECT_EQ(testsupport::ReadBytes(m_report).rfind("\xD0\xE0\xF1\xEF\xE5\xF7\xE0\xF2\xEA\xE0", 0), 0u)
        << "the report begins with \"Распечатка\" in code page 1251";
}

TEST_F(PrintButtonTest, ReportHeldOpenElsewhereGivesTheMessage)
{
    testsupport::WriteBytes(m_report, "earlier report\r\n");
    // Share mode 0 refuses every other open of the file while this handle exists, even one from
    // the same process.
    HANDLE lock = ::CreateFileW(m_report.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    // The handle stays open for the whole run and is closed before the report is read back, since
    // that read would be refused as well.
    Run([&](CDirsDlg& window) { Print(window); });
    ::CloseHandle(lock);

    // Asserted and not just expected, because the lines below index the first box.
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, L"Не удалось создать файл отчета!\nВозможно файл открыт другим приложением.");
    EXPECT_EQ(m_boxes.Boxes()[0].caption, L"Ошибка!");
    EXPECT_EQ(m_boxes.Boxes()[0].flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    // The unchanged bytes show that the failed attempt did not truncate the earlier report.
    EXPECT_EQ(testsupport::ReadBytes(m_report), "earlier report\r\n");
    EXPECT_EQ(FindNotepad(), nullptr);
}

}  // namespace
