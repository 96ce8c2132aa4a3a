/*
 * The damage flag and the return value are independent: the flag alone decides whether the warning
 * appears, and the caller gets the completeness result unchanged either way.
 */
#include "OperationChoices.h"

#include "framework/MessageBox.h"

namespace config {

bool LoadOperationChoices(CConfigProject& project, const std::wstring& operationsPath)
{
    bool damaged = false;
    const bool complete = project.MakeTableComboSourceOperations(operationsPath, damaged);
    if (damaged)
        framework::ShowMessageBox(nullptr, L"Ошибка!\nФайл операций поврежден или содержит неправильные данные!",
                                  L"Dravlink", MB_OK | MB_ICONEXCLAMATION);
    return complete;
}

}  // namespace config
