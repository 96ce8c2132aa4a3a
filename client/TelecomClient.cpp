#include "TelecomClient.h"

namespace {

bool Succeeded(long result)
{
    return result >= 1;
}

}  // namespace

TelecomCreation CTelecomClient::CreateInstance(const wchar_t* progId, ITelecom** telecom)
{
    *telecom = nullptr;
    CLSID clsid;
    if (FAILED(::CLSIDFromProgID(progId, &clsid)))
        return TelecomCreation::NotRegistered;
    void* instance = nullptr;
    if (FAILED(::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITelecom, &instance)) || !instance)
        return TelecomCreation::NotCreated;
    *telecom = static_cast<ITelecom*>(instance);
    return TelecomCreation::Created;
}

TelecomCreation CTelecomClient::Create(const wchar_t* progId)
{
    m_telecom.Reset();
    return CreateInstance(progId, m_telecom.Receive());
}

bool CTelecomClient::OpenPort(const std::wstring& port)
{
    if (!m_telecom)
        return false;
    const util::CBstr argument(port);
    long result = 0;
    m_telecom.Get()->OpenPort(argument.Get(), &result);
    return Succeeded(result);
}

bool CTelecomClient::ClosePort()
{
    if (!m_telecom)
        return false;
    long result = 0;
    m_telecom.Get()->ClosePort(&result);
    return Succeeded(result);
}

bool CTelecomClient::SendCommand(const std::wstring& command)
{
    if (!m_telecom)
        return false;
    const util::CBstr argument(command);
    long result = 0;
    m_telecom.Get()->SendCommand(argument.Get(), &result);
    return Succeeded(result);
}

bool CTelecomClient::SendData(const std::wstring& data)
{
    if (!m_telecom)
        return false;
    const util::CBstr argument(data);
    long result = 0;
    m_telecom.Get()->SendData(argument.Get(), &result);
    return Succeeded(result);
}

bool CTelecomClient::EndData()
{
    if (!m_telecom)
        return false;
    long result = 0;
    m_telecom.Get()->EndData(&result);
    return Succeeded(result);
}

bool CTelecomClient::Receive(std::wstring& reply)
{
    reply.clear();
    if (!m_telecom)
        return false;
    util::CBstr text;
    long result = 0;
    m_telecom.Get()->Receive(text.Receive(), &result);
    reply = text.Text();
    return Succeeded(result);
}

bool CTelecomClient::WaitReady(long timeoutMs)
{
    if (!m_telecom)
        return false;
    long result = 0;
    m_telecom.Get()->WaitReady(timeoutMs, &result);
    return Succeeded(result);
}

std::wstring CTelecomClient::ComponentVersion()
{
    if (!m_telecom)
        return std::wstring();
    util::CBstr version;
    m_telecom.Get()->GetComponentVersion(version.Receive());
    return version.Text();
}

std::wstring CTelecomClient::ProtocolVersion()
{
    if (!m_telecom)
        return std::wstring();
    util::CBstr version;
    m_telecom.Get()->GetProtocolVersion(version.Receive());
    return version.Text();
}

bool CTelecomClient::SendsAhead()
{
    const std::wstring version = ProtocolVersion();
    return version.size() == 1 && version[0] >= L'2' && version[0] <= L'9';
}

LinkOpening CTelecomClient::OpenLink(const std::wstring& port)
{
    if (!OpenPort(port))
        return LinkOpening::PortNotOpened;
    return WaitReady(kReadyTimeoutMs) ? LinkOpening::Open : LinkOpening::NotAnswering;
}
