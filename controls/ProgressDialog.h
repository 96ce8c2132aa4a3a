#pragma once
#include "exchange/ExchangeObserver.h"
#include "framework/Dialog.h"
#include "framework/MessageMap.h"

#include <string>

// A dialog that runs one exchange on a worker thread and shows what it hears: the
// observer's calls reach the window as its progress messages, sent so that a text
// handed over stays valid, and its message boxes are shown on the window's thread.
// Nothing but the end of the exchange ends it: its close box is disabled.
class CProgressDialog : public framework::CMapped<CProgressDialog, framework::CDialog>, public IExchangeObserver {
public:
    static const framework::CMessageMap<CProgressDialog>& GetMessageMap();

    void CurrentRange(int range) override;
    void CurrentStep() override;
    void OverallRange(int range) override;
    void OverallStep() override;
    void Stage(const std::wstring& text) override;
    void Message(const std::wstring& text, const std::wstring& caption, unsigned flags) override;

protected:
    // The bars and the stage label; 0 for a control the dialog does not have. The parent
    // is disabled while the dialog is shown (none: the application's main window).
    CProgressDialog(UINT dialog, int currentBar, int overallBar, int stageLabel, HWND parent = nullptr);

    // Disables the close box and starts the worker; a dialog whose worker cannot start
    // ends with IDCANCEL.
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    // On the worker thread: the whole exchange; returns the dialog's result.
    virtual INT_PTR RunExchange() = 0;

private:
    static DWORD WINAPI WorkerThread(void* dialog);

    LRESULT OnCurrentRange(WPARAM wParam, LPARAM lParam);
    LRESULT OnCurrentStep(WPARAM wParam, LPARAM lParam);
    LRESULT OnOverallRange(WPARAM wParam, LPARAM lParam);
    LRESULT OnOverallStep(WPARAM wParam, LPARAM lParam);
    LRESULT OnStageText(WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnFinished(WPARAM wParam, LPARAM lParam);

    int m_currentBar;
    int m_overallBar;
    int m_stageLabel;
};
