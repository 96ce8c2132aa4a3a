#pragma once
#include "framework/Dialog.h"
#include "framework/MessageMap.h"

#include <string>

// "Журнал обменов": the last lines of the data folder's exchange log, newest first, one
// row each. It can be resized: the list grows, the button keeps to its corner.
class CExchangeLogDlg : public framework::CMapped<CExchangeLogDlg, framework::CDialog> {
public:
    // The lines shown at most.
    static constexpr size_t kShownLines = 500;

    CExchangeLogDlg(std::wstring dataFolder, HWND parent);

    static const framework::CMessageMap<CExchangeLogDlg>& GetMessageMap();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}

private:
    void FillList();
    LRESULT OnSize(WPARAM type, LPARAM size);
    LRESULT OnGetMinMaxInfo(WPARAM, LPARAM info);

    std::wstring m_dataFolder;
    SIZE m_openedClient = {};
    SIZE m_openedWindow = {};
    RECT m_list = {};
    RECT m_path = {};
    RECT m_close = {};
};
