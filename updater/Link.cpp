#include "updater/Link.h"

namespace updater {

CLink::CLink(ITelecom* telecom) : CTelecomClient(telecom) {}

CLink::~CLink()
{
    if (m_portOpen)
        ClosePort();
}

// A port that does not open leaves the mark as it was.
bool CLink::Open(const std::wstring& port)
{
    const LinkOpening opening = OpenLink(port);
    if (opening == LinkOpening::PortNotOpened)
        return false;
    m_portOpen = opening == LinkOpening::Open;
    if (!m_portOpen)
        ClosePort();
    return m_portOpen;
}

}  // namespace updater
