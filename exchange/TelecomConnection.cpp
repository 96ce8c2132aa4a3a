#include "TelecomConnection.h"

#include "exchange/BStr.h"
#include "exchange/ExchangeCodes.h"
#include "exchange/ExchangeObject.h"

#include <mutex>

namespace {

std::mutex g_factoryLock;
TelecomFactory g_factory;

TelecomFactory CurrentFactory()
{
    std::lock_guard<std::mutex> guard(g_factoryLock);
    if (g_factory)
        return g_factory;
    return [](ITelecom** telecom) { return CreateTelecom(kTelecomProgId, telecom); };
}

// The device of the terminal's USB desktop link, offered to the operator as "USB".
const wchar_t kUsbDevice[] = L"\\\\.\\WCEUSBSH001";

struct ConnectionMessages {
    std::wstring notCreated;
    std::wstring portNotOpened;
    std::wstring notAnswering;
};

ConnectionMessages MessagesFor(ConnectionKind kind, const std::wstring& port)
{
    switch (kind) {
    case ConnectionKind::Identification:
        return {L"Ошибка! Не удается создать Telecom обьект!", L"Ошибка! Не удается открыть порт!",
                L"Ошибка! Терминал не отвечает!"};
    case ConnectionKind::Upload:
        return {L"Ошибка! Не могу создать Telecom обьект!", L"Ошибка! Не могу открыть порт " + port + L"!",
                L"Ошибка! Терминал не отвечает! (порт " + port + L")"};
    case ConnectionKind::Common:
        break;
    }
    return {L"Ошибка! Не могу создать Telecom обьект!", L"Ошибка! Не могу открыть порт!",
            L"Ошибка! Терминал не отвечает!"};
}

bool Succeeded(long result)
{
    return result >= 1;
}

}  // namespace

int CreateTelecom(const wchar_t* progId, ITelecom** telecom)
{
    *telecom = nullptr;
    CLSID clsid;
    if (FAILED(::CLSIDFromProgID(progId, &clsid)))
        return kComponentNotRegistered;
    void* instance = nullptr;
    if (FAILED(::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITelecom, &instance)) || !instance)
        return kComponentNotCreated;
    *telecom = static_cast<ITelecom*>(instance);
    return kExchangeSuccess;
}

void SetTelecomFactory(TelecomFactory factory)
{
    std::lock_guard<std::mutex> guard(g_factoryLock);
    g_factory = std::move(factory);
}

int TelecomConnection::Open(const ExchangeObject& exchange, const std::wstring& port, ConnectionKind kind)
{
    Close();
    const ConnectionMessages messages = MessagesFor(kind, port);

    m_apartment.emplace();
    ITelecom* created = nullptr;
    const int code = CurrentFactory()(&created);
    if (code != kExchangeSuccess || !created) {
        exchange.ShowError(code == kComponentNotRegistered ? L"Ошибка! Не могу найти компоненту Telecom"
                                                           : messages.notCreated);
        Close();
        return code == kComponentNotRegistered ? kComponentNotRegistered : kComponentNotCreated;
    }
    m_telecom.reset(created);

    const std::wstring portText = (kind != ConnectionKind::Upload && port == L"USB") ? kUsbDevice : port;
    BStr portArgument(portText);
    long result = 0;
    m_telecom->OpenPort(portArgument.Get(), &result);
    if (!Succeeded(result)) {
        exchange.ShowError(messages.portNotOpened);
        Close();
        return kPortNotOpened;
    }
    if (!WaitReady(3000)) {
        exchange.ShowError(messages.notAnswering);
        Close();
        return kTerminalNotAnswering;
    }
    m_linkOpen = true;
    return kExchangeSuccess;
}

void TelecomConnection::Close()
{
    if (m_linkOpen) {
        long ignored = 0;
        m_telecom->ClosePort(&ignored);
        m_linkOpen = false;
    }
    m_telecom.reset();
    m_apartment.reset();
}

bool TelecomConnection::SendCommand(const std::wstring& command)
{
    if (!m_telecom)
        return false;
    BStr argument(command);
    long result = 0;
    m_telecom->SendCommand(argument.Get(), &result);
    return Succeeded(result);
}

bool TelecomConnection::SendData(const std::wstring& data)
{
    if (!m_telecom)
        return false;
    BStr argument(data);
    long result = 0;
    m_telecom->SendData(argument.Get(), &result);
    return Succeeded(result);
}

bool TelecomConnection::EndData()
{
    if (!m_telecom)
        return false;
    long result = 0;
    m_telecom->EndData(&result);
    return Succeeded(result);
}

bool TelecomConnection::Receive(std::wstring& reply)
{
    reply.clear();
    if (!m_telecom)
        return false;
    BStr text;
    long result = 0;
    m_telecom->Receive(text.Receive(), &result);
    reply = text.Text();
    return Succeeded(result);
}

bool TelecomConnection::WaitReady(long timeoutMs)
{
    if (!m_telecom)
        return false;
    long result = 0;
    m_telecom->WaitReady(timeoutMs, &result);
    return Succeeded(result);
}

std::wstring TelecomConnection::ComponentVersion()
{
    if (!m_telecom)
        return std::wstring();
    BStr version;
    m_telecom->GetComponentVersion(version.Receive());
    return version.Text();
}

bool TelecomConnection::SendsAhead()
{
    const std::wstring version = ProtocolVersion();
    return version.size() == 1 && version[0] >= L'2' && version[0] <= L'9';
}

std::wstring TelecomConnection::ProtocolVersion()
{
    if (!m_telecom)
        return std::wstring();
    BStr version;
    m_telecom->GetProtocolVersion(version.Receive());
    return version.Text();
}
