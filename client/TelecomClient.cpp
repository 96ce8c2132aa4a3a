#include "TelecomClient.h"

#include "client/ComponentArchitecture.h"

#include <cwchar>

namespace {

bool Succeeded(long result)
{
    // Zero and negative results count as failure: 0 and -1 give false, 1 and 5 give true.
    return result >= 1;
}

// "CoCreateInstance 0x80040154"
std::wstring CallFailure(const wchar_t* call, HRESULT result)
{
    wchar_t text[64] = {};
    std::swprintf(text, ARRAYSIZE(text), L"%ls 0x%08lX", call, static_cast<unsigned long>(result));
    return text;
}

std::wstring ArchitectureAdvice(int bits)
{
    const std::wstring b = std::to_wstring(bits);
    return L"компонент Telecom зарегистрирован только для " + b + L"-разрядных программ, установите " + b +
           L"-разрядную сборку Dravlink";
}

}  // namespace

TelecomCreation CTelecomClient::CreateInstance(const wchar_t* progId, ITelecom** telecom, std::wstring* failure)
{
    *telecom = nullptr;
    CLSID clsid;
    HRESULT result = ::CLSIDFromProgID(progId, &clsid);
    if (FAILED(result)) {
        if (failure)
            *failure = CallFailure(L"CLSIDFromProgID", result);
        return TelecomCreation::NotRegistered;
    }
    void* instance = nullptr;
    result = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITelecom, &instance);
    if (FAILED(result) || !instance) {
        if (failure) {
            *failure = CallFailure(L"CoCreateInstance", result);
            if (const int bits = OtherArchitectureOnly(clsid))
                *failure += L": " + ArchitectureAdvice(bits);
        }
        return TelecomCreation::NotCreated;
    }
    *telecom = static_cast<ITelecom*>(instance);
    return TelecomCreation::Created;
}

TelecomCreation CTelecomClient::Create(const wchar_t* progId)
{
    // The old instance goes first, so a failed creation leaves the client with none.
    m_telecom.Reset();
    return CreateInstance(progId, m_telecom.Receive());
}

bool CTelecomClient::OpenPort(const std::wstring& port)
{
    if (!m_telecom)
        return false;
    const util::CBstr argument(port);
    // Starting at 0 makes a call that writes no result count as failed.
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
    // Into the caller's string: a reply list reuses its block from line to line.
    if (text.Get())
        reply.assign(text.Get(), ::SysStringLen(text.Get()));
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
