#pragma once
#include "DirectoryFileStatus.h"
#include "config/ConfigProject.h"
#include "exchange/ExchangeLog.h"
#include "exchange/PendingUploadSet.h"
#include "fleet/Fleet.h"
#include "framework/Dialog.h"
#include "framework/MessageMap.h"
#include "util/FFCNotify.h"

#include <map>
#include <string>
#include <vector>

// The loader window: the application's main window in window mode.
class CDirsDlg : public framework::CMapped<CDirsDlg, framework::CDialog> {
public:
    explicit CDirsDlg(HFONT dialogFont, HWND parent = nullptr);

    static const framework::CMessageMap<CDirsDlg>& GetMessageMap();

    // Set for a start on a project file: the window opens on that project and makes it
    // the current one, as "Установить" does.
    void SetStartProject(const std::wstring& path) { m_startProject = path; }

    // The window's "overwrite the journal" choice.
    int GetOverwriteJournal() const { return m_overwriteJournal ? 1 : 0; }

    // The one configuration project of the process.
    CConfigProject& Project() { return m_project; }

    // Start-up load of the template and of the project named by the settings.
    bool LoadConfigFileFMT();

    bool PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    // The template and the project at path.
    bool LoadProject(const std::wstring& path);
    void AddSystemMenuItems();
    void FillPortList();
    void SelectPort(const std::wstring& port);
    void SavePort();
    void ShowProjectPath();
    void ShowCurrentProject();
    void WatchDataFolder();

    void BuildDirectoryStatus();
    void RefreshRecordCounts();
    int SelectAllStateFromRows() const;
    void UpdateSelectionState();
    CPendingUploadSet TickedDirectories() const;
    // Shows the window of one exchange and logs the exchange.
    INT_PTR RunExchangeWindow(framework::CDialog& window, const ExchangeOutcome& outcome, const std::wstring& port,
                              ExchangeKind kind);
    bool ExchangeRunning() const;

    void OnEditDirectory(UINT id);
    void OnViewJournal();
    void OnExchangeLog();
    void OnCheckTerminal();
    void OnFleet();
    void OnUpload();
    void OnDownloadJournal();
    void OnOpenProject();
    void OnCreateProject();
    void OnConfigurator();
    void OnPrint();
    void OnConfigurationLoad();
    void OnExport();
    void OnAbout();
    void OnOperatorGuide();
    LRESULT OnDestroy(WPARAM wParam, LPARAM lParam);
    void OnDirectoryCheck(UINT id);
    void OnSelectAll();
    void OnOverwriteJournal();
    void OnExit();

    HFONT m_dialogFont;
    HICON m_icon = nullptr;
    std::wstring m_startProject;
    bool m_overwriteJournal = false;  // the check box, set from the setting when the window opens
    int m_exchangeWindows = 0;  // progress and check windows now shown
    std::map<int, std::wstring> m_baseLabels;    // by DirectoryKind
    std::vector<DirectoryFileStatus> m_statuses;  // the loader window's rows
    CConfigProject m_project;
    CFleet m_fleet;  // the fleet window's rows, kept for the program's run
    CFFCNotify m_notifier;
};
