#pragma once
#include "framework/Application.h"

#include <string>
#include <vector>

class CDirsDlg;

// The application object of dravlink.
class CKorvanetApp : public framework::CWinApp {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;

    int m_resultCode = 0;            // exit code of a command-line run
    std::wstring m_reportPath;       // file for the one-line result report
    std::wstring m_diagnosticText;   // extra text for the report

private:
    // The loader settings read at start-up, before the way of running is chosen.
    struct StartupSettings {
        std::wstring port;
        std::wstring config;
    };

    std::wstring m_unshownText;  // the first message box a command-line run did not show

    static StartupSettings ReadStartupSettings();
    static bool HasCommandLineArguments();
    void ShowNothing();
    void PrepareCommandLineRun(const StartupSettings& startup);
    void RunCommandLine(const std::vector<std::wstring>& arguments, const StartupSettings& startup,
                        CDirsDlg& loaderWindow);
};
