#pragma once
#include "exchange/PendingUploadSet.h"
#include "fleet/AutoExchange.h"
#include "fleet/Fleet.h"
#include "framework/Dialog.h"
#include "framework/MessageMap.h"

#include <string>
#include <vector>

// What the loader window hands the fleet window: the project's files, the directories
// ticked there, the journal options of the project and of the archive, and the machine's
// serial ports.
struct FleetWindowSetup {
    ProjectFiles files;
    CPendingUploadSet directories;
    bool overwriteJournal = true;
    bool journalWithIds = false;
    int archiveDays = 0;  // "ArchiveDays"
    std::vector<std::wstring> machinePorts;
};

// The fleet window: one row per port, the machine's serial ports and those the operator
// added by hand (kept in "fleet_ports"), and the exchanges run on all of them at once.
// The rows belong to the fleet its owner keeps, so their ticks and results outlive the
// window. The rows follow the workers through posted messages; the window cannot be
// closed while a run goes, unless the operator has pressed "Остановить": it then closes
// as soon as the run has ended. It can be resized: the list grows, the buttons keep to
// their edges. With "Автообмен" ticked (kept in "AutoExchange") the window watches every
// port for a terminal placed in its cradle and shows the automatic exchange's rows; the
// watch lives as long as the window.
class CFleetDlg : public framework::CMapped<CFleetDlg, framework::CDialog> {
public:
    CFleetDlg(CFleet& fleet, FleetWindowSetup setup, HWND parent);

    static const framework::CMessageMap<CFleetDlg>& GetMessageMap();

    const CFleet& Fleet() const { return m_fleet; }
    const CAutoExchange& Automatic() const { return m_automatic; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

private:
    void RememberLayout();
    void ShowAllColumns();
    void AddRowItem(size_t row);
    void ShowRow(size_t row);
    void FitResultColumn();
    void ReadLastExchanges();
    void ShowRunning();
    void SaveHandPorts();
    void StartRun(FleetOperation operation);
    void StartAutomatic();
    // The list shows the automatic exchange's rows from its start until its last thread ended.
    bool ShowsAutomatic() const { return m_automatic.Running(); }
    FleetRow ShownRow(size_t row, const wchar_t*& state) const;
    void ShowAllRows();
    bool IsChecked(int id) const { return SendDlgItemMessage(id, BM_GETCHECK) == BST_CHECKED; }
    void SetChecked(int id, bool on) { SendDlgItemMessage(id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED); }

    void OnAdd();
    void OnRemove();
    void OnFind() { StartRun(FleetOperation::Identify); }
    void OnUpload();
    void OnDownload() { StartRun(FleetOperation::DownloadJournals); }
    void OnStop();
    void OnAuto();
    void OnAutoClear();
    LRESULT OnRowChanged(WPARAM row, LPARAM);
    LRESULT OnFinished(WPARAM, LPARAM);
    LRESULT OnAutoFinished(WPARAM, LPARAM);
    LRESULT OnListChanged(NMHDR* header);
    LRESULT OnSize(WPARAM type, LPARAM size);
    LRESULT OnGetMinMaxInfo(WPARAM, LPARAM info);

    // A control's place in the client area as the window opened.
    struct Anchored {
        int id;
        RECT rect;
    };

    CFleet& m_fleet;
    CAutoExchange m_automatic;
    FleetWindowSetup m_setup;
    std::vector<std::wstring> m_handPorts;
    std::vector<std::wstring> m_lastExchanges;  // by row: its newest line of the exchange log
    std::vector<Anchored> m_layout;
    SIZE m_openedClient{};
    SIZE m_openedWindow{};
    bool m_showing = false;       // the window itself sets a row's tick
    bool m_closeWhenDone = false;
};
