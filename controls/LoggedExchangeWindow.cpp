#include "LoggedExchangeWindow.h"

#include "framework/MessageBox.h"

INT_PTR RunLoggedExchangeWindow(framework::CDialog& window, const ExchangeOutcome& outcome,
                                const std::wstring& dataFolder, const std::wstring& port, ExchangeKind kind)
{
    const CExchangeLogRun log(dataFolder, ExchangeSource::Window, port, kind);
    const INT_PTR result = window.DoModal();
    if (outcome.ran && !dataFolder.empty())
        ShowExchangeLogFailure(log.Finish(outcome));
    return result;
}

void ShowExchangeLogFailure(const ExchangeLogWrite& write)
{
    if (!write.written)
        framework::ShowMessageBox(nullptr, write.failure, L"Dravlink", MB_OK | MB_ICONWARNING);
}
