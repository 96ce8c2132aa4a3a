#pragma once
#include "controls/ProgressDialog.h"
#include "exchange/PendingUploadSet.h"

#include <string>

// Runs the directory upload and shows its progress. Ends with IDOK (uploaded), IDCANCEL
// (failed; the upload has said why) or kNothingSelected.
class CUploadingDirDlg : public CProgressDialog {
public:
    static constexpr INT_PTR kNothingSelected = 103;

    // The upload goes to the terminal at this port.
    explicit CUploadingDirDlg(std::wstring port);

    void SetSelection(const CPendingUploadSet& selection) { m_selection = selection; }

protected:
    INT_PTR RunExchange() override;

private:
    CPendingUploadSet m_selection;
    std::wstring m_port;
};
