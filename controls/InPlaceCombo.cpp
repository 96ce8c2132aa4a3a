/*
 * Remembers a selection change for derived editors; the flag is never reset, so choosing the first
 * item again still counts as changed.
 */
#include "InPlaceCombo.h"

const framework::CMessageMap<CInPlaceCombo>& CInPlaceCombo::GetMessageMap()
{
    using Map = framework::CMessageMap<CInPlaceCombo>;
    static const Map map{Map::Message(framework::WM_REFLECTED_COMMAND, &CInPlaceCombo::OnReflectedCommand)};
    return map;
}

LRESULT CInPlaceCombo::OnReflectedCommand(WPARAM wParam, LPARAM)
{
    if (HIWORD(wParam) == CBN_SELCHANGE)
        m_changed = true;
    return 0;
}
