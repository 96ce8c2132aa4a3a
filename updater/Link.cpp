/*
 * Keeps one flag beside the Telecom client: Open sets it, and the destructor closes the port only
 * while it is set. The sending and receiving calls pass straight to the client and return its
 * result unchanged.
 */
#include "updater/Link.h"

namespace updater {

namespace {

const long kReadyTimeoutMs = 3000;

}  // namespace

CLink::CLink(ITelecom* telecom) : m_telecom(telecom) {}

CLink::~CLink()
{
    if (m_portOpen)
        m_telecom.ClosePort();
}

bool CLink::Open(const std::wstring& port)
{
    if (!m_telecom.OpenPort(port))
        return false;
    m_portOpen = true;
    if (m_telecom.WaitReady(kReadyTimeoutMs))
        return true;
    m_telecom.ClosePort();
    // Cleared together with the close, so the destructor does not close the port a second time.
    m_portOpen = false;
    return false;
}

bool CLink::SendCommand(const std::wstring& command)
{
    return m_telecom.SendCommand(command);
}

bool CLink::SendData(const std::wstring& data)
{
    return m_telecom.SendData(data);
}

bool CLink::EndData()
{
    return m_telecom.EndData();
}

bool CLink::Receive(std::wstring& reply)
{
    return m_telecom.Receive(reply);
}

}  // namespace updater
