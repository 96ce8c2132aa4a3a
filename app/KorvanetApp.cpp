#include "KorvanetApp.h"

#include "CommandLine.h"
#include "ProjectFileArgument.h"
#include "settings/Paths.h"
#include "ResultReport.h"
#include "settings/Setting.h"
#include "LoggedTerminalExchanges.h"
#include "TerminalExchangesImpl.h"
#include "config/FileDialog.h"
#include "controls/DatabaseErrorBox.h"
#include "framework/MessageBox.h"
#include "loader/DirsDlg.h"
#include "util/DllSearch.h"
#include "util/Handle.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstdlib>

namespace {

// The process command line split by the system's rule; element 0 is the program path.
std::vector<std::wstring> CommandLineArguments()
{
    // If the split fails the pointer is null, the loop does not run and the list is empty. The
    // system returns one block for all strings, hence the single LocalFree.
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::wstring> list;
    for (int i = 0; arguments && i < count; ++i)
        list.emplace_back(arguments[i]);
    ::LocalFree(arguments);
    return list;
}

const int kConfigurationNotLoaded = 150;

HFONT CreatePointFont(int tenthsOfPoint, const wchar_t* faceName)
{
    LOGFONTW font = {};
    // A negative height asks for character height without internal leading. At 96 dpi, 100 tenths
    // of a point give 100 * 96 / 720, rounded to 13, so the height is -13.
    font.lfHeight = -::MulDiv(tenthsOfPoint, ::GetDeviceCaps(util::CWindowDC(nullptr).Get(), LOGPIXELSY), 720);
    font.lfCharSet = DEFAULT_CHARSET;
    ::lstrcpynW(font.lfFaceName, faceName, LF_FACESIZE);
    return ::CreateFontIndirectW(&font);
}

}  // namespace

BOOL CKorvanetApp::InitInstance()
{
    util::RestrictDllSearch();
    m_resultCode = 0;

    INITCOMMONCONTROLSEX controls = {sizeof(controls), 0xFF};
    ::InitCommonControlsEx(&controls);

    CWinApp::InitInstance();
    ShowDatabaseErrorsInBoxes();

    const std::vector<std::wstring> arguments = CommandLineArguments();
    SetProgramPaths(arguments.empty() ? std::wstring() : arguments[0]);

    // Declared first so that the font outlives the window that uses it.
    const util::CGdiObject<HFONT> dialogFont(CreatePointFont(100, L"Tahoma"));
    CDirsDlg loaderWindow(dialogFont.Get());
    m_pMainWnd = &loaderWindow;

    const StartupSettings startup = ReadStartupSettings();

    const std::wstring projectFile = ProjectFileArgument(arguments);
    if (projectFile.empty() && HasCommandLineArguments()) {
        PrepareCommandLineRun(startup);
        RunCommandLine(arguments, startup, loaderWindow);
    } else {
        loaderWindow.SetStartProject(projectFile);
        loaderWindow.DoModal();
    }

    m_pMainWnd = nullptr;
    return FALSE;
}

int CKorvanetApp::ExitInstance()
{
    CWinApp::ExitInstance();
    // A report file that cannot be created is skipped: the exit code still tells.
    if (!m_reportPath.empty())
        WriteWindows1251TextFile(m_reportPath, ReportLine(m_resultCode, m_diagnosticText));
    return m_resultCode;
}

// Command-line mode is chosen by any text after the program name.
bool CKorvanetApp::HasCommandLineArguments()
{
    // Works on the raw text: in "C:\My App\dravlink.exe" /c the quotes keep the space in the
    // folder name from ending the program name.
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
    // White space alone after the program name is no argument, so the window opens.
    while (*commandLine == L' ' || *commandLine == L'\t')
        ++commandLine;
    return *commandLine != L'\0';
}

CKorvanetApp::StartupSettings CKorvanetApp::ReadStartupSettings()
{
    StartupSettings startup;
    startup.port = settings::Read(settings::TextSetting::Port);
    startup.config = settings::Read(settings::TextSetting::Config);
    return startup;
}

// A command-line run waits for nobody: no message box, file dialog or system error box
// reaches the screen. The texts of the boxes go into the report instead.
void CKorvanetApp::ShowNothing()
{
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    _set_error_mode(_OUT_TO_STDERR);
    framework::SendMessageBoxesTo([this](const std::wstring& text, const std::wstring&) {
        if (m_unshownText.empty())
            m_unshownText = OnOneLine(text);
    });
    config::SetFileDialogHandler([](const config::FileDialogRequest&) { return config::FileDialogResult(); });
}

void CKorvanetApp::PrepareCommandLineRun(const StartupSettings& startup)
{
    ShowNothing();
    CreateProjectFilesFolder(startup.config);
    SetProjectPaths(startup.config);
}

void CKorvanetApp::RunCommandLine(const std::vector<std::wstring>& arguments, const StartupSettings& startup,
                                  CDirsDlg& loaderWindow)
{
    CommandLineSettings run;
    run.files = ProjectFiles(startup.config);
    run.port = startup.port;
    run.overwriteJournal = settings::Read(settings::FlagSetting::OverwriteJournal);
    // An unattended run reports no database error here: an unreadable option counts as off.
    run.journalIdsEnabled = [&loaderWindow] { return loaderWindow.Project().JournalCarriesIds(true); };
    CTerminalExchanges exchanges(
        JournalArchiveSetup{run.files.dataFolder, settings::Read(settings::IntSetting::ArchiveDays), L""});
    CLoggedTerminalExchanges logged(exchanges, run.files.dataFolder);
    CCommandLine commandLine(arguments, run, logged);
    if (!loaderWindow.LoadConfigFileFMT()) {
        // A caller that runs several of us at once learns this only from the report.
        m_resultCode = kConfigurationNotLoaded;
        m_reportPath = commandLine.FindReportPath();
        m_diagnosticText = m_unshownText;
        return;
    }
    m_resultCode = commandLine.Run();
    m_reportPath = commandLine.ReportPath();
    // The run's own diagnostic first, then a box it did not show, then a log not written.
    m_diagnosticText = commandLine.DiagnosticText();
    if (m_diagnosticText.empty())
        m_diagnosticText = m_unshownText.empty() ? logged.LogFailure() : m_unshownText;
}
