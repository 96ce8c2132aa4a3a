#pragma once
#include "exchange/PendingUploadSet.h"
#include "framework/Dialog.h"
#include "framework/MessageMap.h"

#include <string>

// Runs the directory upload on a worker thread and shows its progress. Ends with
// IDOK (uploaded), IDCANCEL (failed; the upload has said why) or kNothingSelected.
class CUploadingDirDlg : public framework::CMapped<CUploadingDirDlg, framework::CDialog> {
public:
    static constexpr INT_PTR kNothingSelected = 103;

    // The upload goes to the terminal at this port.
    explicit CUploadingDirDlg(std::wstring port);

    static const framework::CMessageMap<CUploadingDirDlg>& GetMessageMap();

    void SetSelection(const PendingUploadSet& selection) { m_selection = selection; }

protected:
    BOOL OnInitDialog() override;
    // Nothing ends the dialog but the end of the upload.
    void OnOK() override {}
    void OnCancel() override {}

private:
    static DWORD WINAPI WorkerThread(void* dialog);
    DWORD RunUpload();

    LRESULT OnCurrentRange(WPARAM wParam, LPARAM lParam);
    LRESULT OnCurrentStep(WPARAM wParam, LPARAM lParam);
    LRESULT OnOverallRange(WPARAM wParam, LPARAM lParam);
    LRESULT OnOverallStep(WPARAM wParam, LPARAM lParam);
    LRESULT OnStageText(WPARAM wParam, LPARAM lParam);
    LRESULT OnFinished(WPARAM wParam, LPARAM lParam);

    PendingUploadSet m_selection;
    std::wstring m_port;
};
