/*
 * Fills the combo box and picks its selection in one pass over the project's names; a negative
 * CB_ADDSTRING result means an error, so that name cannot become the selection.
 */
#include "OperationTypeCombo.h"

namespace config {

bool FillOperationTypeCombo(HWND combo, CConfigProject& project, const std::wstring& selectedName)
{
    LRESULT selected = 0;
    bool found = false;
    for (const std::wstring& name : project.OperationTypeNames()) {
        const LRESULT index = ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (index >= 0 && name == selectedName) {
            selected = index;
            found = true;
        }
    }
    ::SendMessageW(combo, CB_SETCURSEL, found ? selected : 0, 0);
    return true;
}

}  // namespace config
