#pragma once
#include "OperationList.h"
#include "config/ConfigProject.h"
#include "framework/AnimateCtrl.h"
#include "framework/Dialog.h"
#include "framework/MessageMap.h"

#include <string>
#include <vector>

// "Загрузка конфигурационных файлов в терминал": delivers the project's terminal database
// through the wait dialog ("Загрузка") and identifies the terminal ("Проверка"). Opens
// shrunk to its upper part; "+" shows the rest.
class CLoadConfigToTerminalDlg : public framework::CMapped<CLoadConfigToTerminalDlg, framework::CDialog> {
public:
    // An empty port: the "port" setting.
    CLoadConfigToTerminalDlg(CConfigProject& project, const std::wstring& port = std::wstring(),
                             HWND parent = nullptr);

    static const framework::CMessageMap<CLoadConfigToTerminalDlg>& GetMessageMap();

    // Lines read from the operations directory when the dialog opened (0 when malformed).
    int OperationCount() const { return m_operationCount; }
    const framework::CAnimateCtrl& Animation() const { return m_animation; }

protected:
    BOOL OnInitDialog() override;
    // Enter neither closes the dialog nor starts a load.
    void OnOK() override {}

private:
    RECT AnimationPlace() const;
    void OpenAnimation(DWORD style);
    void ShowFirstFrame();
    void StopAnimation();
    void FillPortList();
    void SelectPort(const std::wstring& port);
    void ReadOperations();
    void Shrink();
    std::wstring PortForTelecom() const;

    void OnLoad();
    void OnCheck();
    void OnExpand();

    CConfigProject& m_project;
    std::wstring m_port;
    std::vector<OperationEntry> m_operations;
    int m_operationCount = 0;
    RECT m_fullRect{};
    framework::CAnimateCtrl m_animation;
};
