/*
 * Runs the input dialog and checks its text, so that the caller's path is written only after OK
 * and a passed check. Cancelling returns false silently, while a refused text shows a message
 * first and is not asked for again.
 */
#include "TerminalPathInput.h"

#include "TerminalPath.h"
#include "controls/StdInputDlg.h"
#include "framework/MessageBox.h"

namespace config {

bool AskTerminalPath(HWND owner, const std::wstring& current, std::wstring& path)
{
    CStdInputDlg input(L"Путь на терминале", L"Путь:", owner);
    input.SetInitialText(current);
    if (input.DoModal() != IDOK)
        return false;
    if (!IsValidTerminalPath(input.GetResult())) {
        framework::ShowMessageBox(nullptr, L"Недопустимый путь на терминале!", L"Ошибка!", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    path = input.GetResult();
    return true;
}

}  // namespace config
