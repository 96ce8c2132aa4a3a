#pragma once
#include "catalog/ProjectFiles.h"
#include "controls/ProgressDialog.h"
#include "exchange/ExchangeLog.h"
#include "exchange/PendingUploadSet.h"

#include <string>

// Runs the directory upload and shows its progress. Ends with IDOK (uploaded), IDCANCEL
// (failed; the upload has said why) or kNothingSelected.
class CUploadingDirDlg : public CProgressDialog {
public:
    static constexpr INT_PTR kNothingSelected = 103;

    // The project's directories go to the terminal at this port.
    CUploadingDirDlg(std::wstring port, ProjectFiles files);

    void SetSelection(const CPendingUploadSet& selection) { m_selection = selection; }
    // Once the dialog has ended.
    const ExchangeOutcome& Outcome() const { return m_outcome; }

protected:
    INT_PTR RunExchange() override;

private:
    CPendingUploadSet m_selection;
    std::wstring m_port;
    ProjectFiles m_files;
    ExchangeOutcome m_outcome;
};
