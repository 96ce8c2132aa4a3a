#include "DirsDlg.h"

#include "resource.h"

CDirsDlg::CDirsDlg(HFONT dialogFont, HWND parent) : CMapped(IDD_DIRS, parent), m_dialogFont(dialogFont) {}

const framework::CMessageMap<CDirsDlg>& CDirsDlg::GetMessageMap()
{
    using Map = framework::CMessageMap<CDirsDlg>;
    static const Map map{
        Map::Command(IDCANCEL, &CDirsDlg::OnExit),
    };
    return map;
}

BOOL CDirsDlg::OnInitDialog()
{
    if (m_commandLine) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    m_icon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_DRAVLINK));
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
    return TRUE;
}

void CDirsDlg::OnExit()
{
    EndDialog(IDCANCEL);
}
