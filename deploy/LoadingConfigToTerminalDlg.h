#pragma once
#include "config/ConfigProject.h"
#include "framework/Dialog.h"
#include "framework/MessageMap.h"

#include <string>

// "Подождите идет загрузка...": builds the terminal database into a temporary file, has
// dravpush_pc copy it onto the terminal and deletes it again. The window keeps painting
// while the updater runs.
class CLoadingConfigToTerminalDlg : public framework::CMapped<CLoadingConfigToTerminalDlg, framework::CDialog> {
public:
    static constexpr INT_PTR kLoaded = 1;
    static constexpr INT_PTR kUpdateFailed = 2;
    static constexpr INT_PTR kBuildFailed = 103;

    // An empty port: the "port" setting.
    CLoadingConfigToTerminalDlg(CConfigProject& project, const std::wstring& port, int startOperationId,
                                HWND parent = nullptr);

    static const framework::CMessageMap<CLoadingConfigToTerminalDlg>& GetMessageMap();

protected:
    BOOL OnInitDialog() override;
    // Nothing ends the dialog but the end of the load.
    void OnOK() override {}
    void OnCancel() override {}

private:
    LRESULT OnTimer(WPARAM timer, LPARAM);
    void CentreOnOwner();
    INT_PTR Load();
    // The build and dravpush_pc; the code and the text of the load's log line.
    INT_PTR Load(const std::wstring& port, int& code, std::wstring& text);

    CConfigProject& m_project;
    std::wstring m_port;
    int m_startOperationId;
};
