#pragma once
#include "Wnd.h"

namespace framework {

// The one application object of the process. The framework's entry point calls
// InitInstance; when it returns FALSE no message loop runs and ExitInstance gives
// the process exit code at once.
class CWinApp {
public:
    CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    virtual ~CWinApp();

    static CWinApp* GetApp();
    static HINSTANCE GetInstanceHandle() { return ::GetModuleHandleW(nullptr); }

    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();

    CWnd* m_pMainWnd = nullptr;
};

// Drives the application object: what the entry point returns.
int RunApplication();

}  // namespace framework
