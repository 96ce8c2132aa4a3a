#include "TestFolder.h"
#include "resource.h"
#include "util/AboutDlg.h"
#include "util/FileVersionInfo.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

const UINT kSettleMs = 300;

struct Inspection {
    HWND dialog = nullptr;
    std::wstring title;
    std::wstring label;
    std::wstring version;
    bool saved = false;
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
    if (std::wstring(className) != L"#32770" || !::IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Copies the window as it is on the screen into a 24-bit BMP file.
bool SaveScreenshot(HWND window, const std::wstring& path)
{
    RECT rect;
    ::GetWindowRect(window, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const HDC screen = ::GetDC(nullptr);
    const HDC memory = ::CreateCompatibleDC(screen);
    const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    const HGDIOBJ previous = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    ::SelectObject(memory, previous);

    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    const int stride = (width * 3 + 3) & ~3;
    std::vector<char> pixels(static_cast<size_t>(stride) * height);
    const int lines = ::GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
                                  DIB_RGB_COLORS);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    if (lines != height)
        return false;

    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    std::ofstream out(path.c_str(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&info), sizeof(info));
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    return out.good();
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

    const std::wstring folder = TestProgramFolder() + L"..\\screenshots\\";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    g_inspection.saved = SaveScreenshot(dialog, folder + L"about.bmp");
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
    EXPECT_TRUE(g_inspection.saved);
}

}  // namespace
