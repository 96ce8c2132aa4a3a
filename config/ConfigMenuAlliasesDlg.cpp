#include "ConfigMenuAlliasesDlg.h"

#include "resource.h"

namespace {

// The edit of each point that takes a new name.
struct AliasEdit {
    int pointId;
    int edit;
};

const AliasEdit kEdits[] = {
    {1, IDC_CONFIG_ALIAS_OPERATIONS}, {2, IDC_CONFIG_ALIAS_EMPLOYEES}, {3, IDC_CONFIG_ALIAS_ADDRESSES},
    {4, IDC_CONFIG_ALIAS_DOCUMENTS},  {5, IDC_CONFIG_ALIAS_WARES},
};

}  // namespace

CConfigMenuAlliasesDlg::CConfigMenuAlliasesDlg(CConfigProject& project, HWND parent)
    : CMapped(IDD_CONFIG_MENU_ALIASES, parent), m_project(project)
{
}

const framework::CMessageMap<CConfigMenuAlliasesDlg>& CConfigMenuAlliasesDlg::GetMessageMap()
{
    using Map = framework::CMessageMap<CConfigMenuAlliasesDlg>;
    static const Map map{
        Map::Commands({IDC_CONFIG_ALIAS_OPERATIONS, IDC_CONFIG_ALIAS_EMPLOYEES, IDC_CONFIG_ALIAS_ADDRESSES,
                       IDC_CONFIG_ALIAS_DOCUMENTS, IDC_CONFIG_ALIAS_WARES},
                      &CConfigMenuAlliasesDlg::OnEditFocus, EN_SETFOCUS),
        Map::Message(WM_ALIAS_EDIT_FOCUS, &CConfigMenuAlliasesDlg::OnSelectEditText),
    };
    return map;
}

BOOL CConfigMenuAlliasesDlg::OnInitDialog()
{
    for (const AliasEdit& edit : kEdits) {
        std::wstring name;
        if (m_project.GetChoiceName(edit.pointId, name))
            SetDlgItemText(edit.edit, name);
    }
    return TRUE;
}

// The edit selects its text only after the focus change is over, or the click that
// brought the focus would drop the selection again.
void CConfigMenuAlliasesDlg::OnEditFocus(UINT id)
{
    for (const AliasEdit& edit : kEdits)
        if (edit.edit == static_cast<int>(id))
            PostMessage(WM_ALIAS_EDIT_FOCUS, edit.pointId);
}

LRESULT CConfigMenuAlliasesDlg::OnSelectEditText(WPARAM pointId, LPARAM)
{
    for (const AliasEdit& edit : kEdits)
        if (edit.pointId == static_cast<int>(pointId))
            SendDlgItemMessage(edit.edit, EM_SETSEL, 0, -1);
    return 0;
}

void CConfigMenuAlliasesDlg::OnOK()
{
    std::vector<std::pair<int, std::wstring>> names;
    for (const AliasEdit& edit : kEdits)
        names.emplace_back(edit.pointId, GetDlgItemText(edit.edit));
    // Names that could not be stored keep the dialog open with what was typed.
    if (m_project.SetChoiceNames(names))
        EndDialog(IDOK);
}
