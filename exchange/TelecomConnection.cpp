#include "TelecomConnection.h"

#include "contract/PortText.h"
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
    return [](ITelecom** telecom, std::wstring& failure) { return CreateTelecom(kTelecomProgId, telecom, &failure); };
}


struct ConnectionMessages {
    std::wstring notCreated;
    std::wstring portNotOpened;
    std::wstring notAnswering;
};

// Upload alone puts the port into its texts; Common takes the texts after the switch.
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

}  // namespace

int CreateTelecom(const wchar_t* progId, ITelecom** telecom, std::wstring* failure)
{
    switch (CTelecomClient::CreateInstance(progId, telecom, failure)) {
    case TelecomCreation::Created:
        return kExchangeSuccess;
    case TelecomCreation::NotRegistered:
        return kComponentNotRegistered;
    case TelecomCreation::NotCreated:
        break;
    }
    return kComponentNotCreated;
}

void SetTelecomFactory(TelecomFactory factory)
{
    std::lock_guard<std::mutex> guard(g_factoryLock);
    g_factory = std::move(factory);
}

int CTelecomConnection::Open(CExchangeObject& exchange, const std::wstring& port, ConnectionKind kind)
{
    Close();
    const ConnectionMessages messages = MessagesFor(kind, port);

    m_apartment.emplace();
    ITelecom* created = nullptr;
    std::wstring failure;
    const int code = CurrentFactory()(&created, failure);
    exchange.SetCreationFailure(code == kExchangeSuccess ? std::wstring() : failure);
    if (code != kExchangeSuccess || !created) {
        const std::wstring message =
            code == kComponentNotRegistered ? L"Ошибка! Не могу найти компоненту Telecom" : messages.notCreated;
        exchange.ShowError(failure.empty() ? message : message + L"\n" + failure);
        Close();
        return code == kComponentNotRegistered ? kComponentNotRegistered : kComponentNotCreated;
    }
    m_client.Reset(created);

    // "USB" as the operator picks it becomes the device; the upload hands the text on unchanged.
    const std::wstring portText = (kind != ConnectionKind::Upload && port == kUsbPortText) ? kUsbDevice : port;
    if (!m_client.OpenPort(portText)) {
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

// The order matters: the port is closed through the instance, and the instance goes before COM is
// uninitialised. Each step clears its own state, so a second call finds nothing to do. As COM is
// set up per thread, call this on the thread that ran Open.
void CTelecomConnection::Close()
{
    if (m_linkOpen) {
        m_client.ClosePort();
        m_linkOpen = false;
    }
    m_client.Reset();
    m_apartment.reset();
}

bool CTelecomConnection::SendCommand(const std::wstring& command)
{
    return m_client.SendCommand(command);
}

bool CTelecomConnection::SendData(const std::wstring& data)
{
    return m_client.SendData(data);
}

bool CTelecomConnection::EndData()
{
    return m_client.EndData();
}

bool CTelecomConnection::Receive(std::wstring& reply)
{
    reply.clear();
    return m_client.Receive(reply);
}

bool CTelecomConnection::WaitReady(long timeoutMs)
{
    return m_client.WaitReady(timeoutMs);
}

std::wstring CTelecomConnection::ComponentVersion()
{
    return m_client.ComponentVersion();
}

bool CTelecomConnection::SendsAhead()
{
    const std::wstring version = ProtocolVersion();
    return version.size() == 1 && version[0] >= L'2' && version[0] <= L'9';
}

std::wstring CTelecomConnection::ProtocolVersion()
{
    return m_client.ProtocolVersion();
}
