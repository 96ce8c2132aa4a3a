#pragma once
#include "ConfigProject.h"
#include "framework/Dialog.h"
#include "framework/MessageMap.h"

// "Редактирование": the names of menu points 1 to 5, stored in ChoiceNames on "Да".
class CConfigMenuAlliasesDlg : public framework::CMapped<CConfigMenuAlliasesDlg, framework::CDialog> {
public:
    CConfigMenuAlliasesDlg(CConfigProject& project, HWND parent = nullptr);

    static const framework::CMessageMap<CConfigMenuAlliasesDlg>& GetMessageMap();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void OnEditFocus(UINT id);
    LRESULT OnSelectEditText(WPARAM pointId, LPARAM);

    CConfigProject& m_project;
};
