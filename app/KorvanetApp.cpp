#include "KorvanetApp.h"

#include "Paths.h"
#include "Settings.h"
#include "loader/DirsDlg.h"

#include <commctrl.h>
#include <shellapi.h>

namespace {

CDirsDlg* g_loaderWindow = nullptr;

std::wstring ProgramPathFromCommandLine()
{
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::wstring programPath = arguments && count > 0 ? arguments[0] : L"";
    ::LocalFree(arguments);
    return programPath;
}

HFONT CreatePointFont(int tenthsOfPoint, const wchar_t* faceName)
{
    HDC screen = ::GetDC(nullptr);
    LOGFONTW font = {};
    font.lfHeight = -::MulDiv(tenthsOfPoint, ::GetDeviceCaps(screen, LOGPIXELSY), 720);
    font.lfCharSet = DEFAULT_CHARSET;
    ::lstrcpynW(font.lfFaceName, faceName, LF_FACESIZE);
    ::ReleaseDC(nullptr, screen);
    return ::CreateFontIndirectW(&font);
}

}  // namespace

CDirsDlg* CKorvanetApp::LoaderWindow()
{
    return g_loaderWindow;
}

BOOL CKorvanetApp::InitInstance()
{
    m_resultCode = 0;

    INITCOMMONCONTROLSEX controls = {sizeof(controls), 0xFF};
    ::InitCommonControlsEx(&controls);

    CWinApp::InitInstance();

    SetProgramPaths(ProgramPathFromCommandLine());

    HFONT dialogFont = CreatePointFont(100, L"Tahoma");
    CDirsDlg loaderWindow(dialogFont);
    g_loaderWindow = &loaderWindow;
    m_pMainWnd = &loaderWindow;

    const StartupSettings startup = ReadStartupSettings();

    if (HasCommandLineArguments()) {
        PrepareCommandLineRun(startup);
        loaderWindow.SetCommandLineMode(true);
    } else {
        loaderWindow.DoModal();
    }

    m_pMainWnd = nullptr;
    g_loaderWindow = nullptr;
    ::DeleteObject(dialogFont);
    return FALSE;
}

int CKorvanetApp::ExitInstance()
{
    CWinApp::ExitInstance();
    return m_resultCode;
}

// Command-line mode is chosen by any text after the program name.
bool CKorvanetApp::HasCommandLineArguments()
{
    const wchar_t* commandLine = ::GetCommandLineW();
    // Skip the program name the way the system splits it: quoted or up to white space.
    if (*commandLine == L'"') {
        ++commandLine;
        while (*commandLine && *commandLine != L'"')
            ++commandLine;
        if (*commandLine == L'"')
            ++commandLine;
    } else {
        while (*commandLine && *commandLine != L' ' && *commandLine != L'\t')
            ++commandLine;
    }
    while (*commandLine == L' ' || *commandLine == L'\t')
        ++commandLine;
    return *commandLine != L'\0';
}

CKorvanetApp::StartupSettings CKorvanetApp::ReadStartupSettings()
{
    const std::wstring& file = Paths().loaderSettingsFile;
    StartupSettings startup;
    startup.port = settings::ReadText(file, settings::kPort, settings::kDefaultPort);
    startup.config = settings::ReadText(file, settings::kConfig, L"");
    startup.overwriteJournal = settings::ReadInt(file, settings::kOverwriteJournal, 1);
    return startup;
}

void CKorvanetApp::PrepareCommandLineRun(const StartupSettings& startup)
{
    CreateProjectFilesFolder(startup.config);
    SetProjectPaths(startup.config);
}
