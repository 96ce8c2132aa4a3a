#include "Layout.h"
#include "Screenshot.h"
#include "resource.h"
#include "util/AboutDlg.h"
#include "util/FileVersionInfo.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

const UINT kSettleMs = 300;

struct Inspection {
    HWND dialog = nullptr;
    std::wstring title;
    std::wstring label;
    std::wstring version;
    std::wstring architecture;
    bool saved = false;
    std::vector<std::wstring> layoutProblems;
};

Inspection g_inspection;
CAboutDlg* g_about = nullptr;

std::wstring ItemText(HWND dialog, int id)
{
    wchar_t text[256] = {};
    ::GetDlgItemTextW(dialog, id, text, 256);
    return text;
}

BOOL CALLBACK FindDialog(HWND window, LPARAM found)
{
    wchar_t className[16] = {};
    ::GetClassNameW(window, className, 16);
    // #32770 is the window class of Windows dialogs; hidden ones are passed over.
    if (std::wstring(className) != L"#32770" || !::IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    // FALSE ends the enumeration at the first match.
    return FALSE;
}

void CALLBACK InspectAndClose(HWND, UINT, UINT_PTR timer, DWORD)
{
    ::KillTimer(nullptr, timer);
    HWND dialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    g_inspection.dialog = dialog;
    if (!dialog) {
        g_about->EndDialog(IDABORT);
        return;
    }
    wchar_t title[256] = {};
    ::GetWindowTextW(dialog, title, 256);
    g_inspection.title = title;
    g_inspection.label = ItemText(dialog, IDC_ABOUT_LABEL);
    g_inspection.version = ItemText(dialog, IDC_ABOUT_VERSION);
    g_inspection.architecture = ItemText(dialog, IDC_ABOUT_ARCHITECTURE);

    g_inspection.saved = testing_support::SaveScreenshot(dialog, L"about");
    g_inspection.layoutProblems = testing_support::LayoutProblems(dialog);
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

TEST(AboutDlg, ShowsTheProgramNameAndVersion)
{
    CAboutDlg about;
    g_about = &about;
    ::SetTimer(nullptr, 0, kSettleMs, InspectAndClose);
    EXPECT_EQ(about.DoModal(), IDOK);
    g_about = nullptr;

    ASSERT_NE(g_inspection.dialog, nullptr) << "the about box did not open";
    EXPECT_EQ(g_inspection.title, L"О Dravlink");
    EXPECT_EQ(g_inspection.label, L"Версия Dravlink:");
    // The test program carries the program's version resource.
    EXPECT_EQ(g_inspection.version, CFileVersionInfo().GetVersionText());
    EXPECT_NE(g_inspection.version, L"0.0.0");
    // The test program is built as the programs are: 32-bit, as they ship.
    EXPECT_EQ(g_inspection.architecture, L"32-разрядная программа");
    EXPECT_TRUE(g_inspection.saved);
    EXPECT_EQ(g_inspection.layoutProblems, std::vector<std::wstring>{});
}

}  // namespace
