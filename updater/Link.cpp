#include "updater/Link.h"

namespace updater {

namespace {

const long kReadyTimeoutMs = 3000;

}  // namespace

CLink::CLink(ITelecom* telecom) : telecom_(telecom) {}

CLink::~CLink()
{
    if (portOpen_)
        telecom_.ClosePort();
}

bool CLink::Open(const std::wstring& port)
{
    if (!telecom_.OpenPort(port))
        return false;
    portOpen_ = true;
    if (telecom_.WaitReady(kReadyTimeoutMs))
        return true;
    telecom_.ClosePort();
    portOpen_ = false;
    return false;
}

bool CLink::SendCommand(const std::wstring& command)
{
    return telecom_.SendCommand(command);
}

bool CLink::SendData(const std::wstring& data)
{
    return telecom_.SendData(data);
}

bool CLink::EndData()
{
    return telecom_.EndData();
}

bool CLink::Receive(std::wstring& reply)
{
    return telecom_.Receive(reply);
}

}  // namespace updater
