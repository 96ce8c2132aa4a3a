/*
 * Keeps a pointer to the application object and drives it from start to exit code; the object must
 * be constructed before RunApplication, which otherwise returns -1.
 */
#include "Application.h"

namespace framework {
namespace {

CWinApp* g_application = nullptr;

}  // namespace

CWinApp::CWinApp()
{
    g_application = this;
}

CWinApp::~CWinApp()
{
    if (g_application == this)
        g_application = nullptr;
}

CWinApp* CWinApp::GetApp()
{
    return g_application;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    MSG msg;
    // Ends on WM_QUIT (0) and on an error (-1) alike; the exit code comes from ExitInstance.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return ExitInstance();
}

int CWinApp::ExitInstance()
{
    return 0;
}

int RunApplication()
{
    CWinApp* app = CWinApp::GetApp();
    if (!app)
        return -1;
    return app->InitInstance() ? app->Run() : app->ExitInstance();
}

}  // namespace framework
