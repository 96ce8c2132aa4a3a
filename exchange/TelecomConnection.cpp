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
    Reset(created);

    // "USB" as the operator picks it becomes the device; the upload hands the text on unchanged.
    const std::wstring portText = (kind != ConnectionKind::Upload && port == kUsbPortText) ? kUsbDevice : port;
    const LinkOpening opening = OpenLink(portText);
    if (opening == LinkOpening::Open) {
        m_linkOpen = true;
        return kExchangeSuccess;
    }
    // Either failure releases the instance without ClosePort.
    const bool portFailed = opening == LinkOpening::PortNotOpened;
    exchange.ShowError(portFailed ? messages.portNotOpened : messages.notAnswering);
    Close();
    return portFailed ? kPortNotOpened : kTerminalNotAnswering;
}

void CTelecomConnection::Close()
{
    if (m_linkOpen) {
        ClosePort();
        m_linkOpen = false;
    }
    Reset();
    m_apartment.reset();
}
