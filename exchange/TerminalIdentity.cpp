#include "TerminalIdentity.h"

#include "exchange/ExchangeCodes.h"
#include "exchange/SplitString.h"
#include "exchange/TelecomConnection.h"

#include <vector>

namespace {

// A reply with fewer fields leaves the missing texts empty.
std::wstring Field(const std::vector<std::wstring>& fields, size_t index)
{
    return index < fields.size() ? fields[index] : std::wstring();
}

// Sends one identification command and splits its reply at ';'.
int Ask(CTelecomConnection& link, const CExchangeObject& exchange, const wchar_t* command,
        std::vector<std::wstring>& fields)
{
    if (!link.SendCommand(command)) {
        exchange.ShowError(L"Ошибка обмена! Терминал не отвечает!");
        return kTerminalNotAnswering;
    }
    std::wstring reply;
    if (!link.Receive(reply)) {
        exchange.ShowError(L"Ошибка обмена!");
        return kTerminalNotAnswering;
    }
    SplitString(reply, L';', fields);
    return kExchangeSuccess;
}

}  // namespace

int CTerminalIdentity::IdentifyTerminal(const std::wstring& port)
{
    CTelecomConnection link;
    const int code = link.Open(*this, port, ConnectionKind::Identification);
    if (code != kExchangeSuccess)
        return code;

    // Both replies go into locals first, so a failure at the second command leaves the members as
    // they were.
    std::vector<std::wstring> program;
    if (const int failed = Ask(link, *this, L"--s", program))
        return failed;
    std::vector<std::wstring> hardware;
    if (const int failed = Ask(link, *this, L"--h", hardware))
        return failed;

    m_programName = Field(program, 0);
    m_programVersion = Field(program, 1);
    // Fields are taken by position: a hardware reply "a;b;c" stores a, b and c in this order,
    // while "a;b" leaves the device id empty and still succeeds.
    m_hardwareField0 = Field(hardware, 0);
    m_terminal = Field(hardware, 1);
    m_deviceId = Field(hardware, 2);
    // These two come from the link itself, which is still open here.
    m_componentVersion = link.ComponentVersion();
    m_protocolVersion = link.ProtocolVersion();
    return kExchangeSuccess;
}
