#include "OperationTypeCombo.h"

namespace config {

bool FillOperationTypeCombo(HWND combo, CConfigProject& project, const std::wstring& selectedName)
{
    // Nothing is selected for a name the project lacks: a type shown would look stored.
    LRESULT selected = CB_ERR;
    for (const std::wstring& name : project.OperationTypeNames()) {
        const LRESULT index = ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (index >= 0 && name == selectedName)
            selected = index;
    }
    ::SendMessageW(combo, CB_SETCURSEL, selected, 0);
    return true;
}

}  // namespace config
