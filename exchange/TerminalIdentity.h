#pragma once
#include "exchange/ExchangeObject.h"

#include <string>

// Reads who is on the other end of the link: the terminal program, the terminal
// hardware and the link component. The texts stay empty until an identification succeeds.
class CTerminalIdentity : public CExchangeObject {
public:
    CTerminalIdentity() : CExchangeObject(L"Dravlink") {}

    // Returns an exchange result code; on 0 all seven texts are filled, otherwise
    // they keep what they held before.
    int IdentifyTerminal(const std::wstring& port);

    const std::wstring& ProgramName() const { return m_programName; }
    const std::wstring& ProgramVersion() const { return m_programVersion; }
    const std::wstring& HardwareField0() const { return m_hardwareField0; }
    const std::wstring& Terminal() const { return m_terminal; }
    const std::wstring& DeviceId() const { return m_deviceId; }
    const std::wstring& ComponentVersion() const { return m_componentVersion; }
    const std::wstring& ProtocolVersion() const { return m_protocolVersion; }

private:
    std::wstring m_programName;
    std::wstring m_programVersion;
    std::wstring m_hardwareField0;
    std::wstring m_terminal;
    std::wstring m_deviceId;
    std::wstring m_componentVersion;
    std::wstring m_protocolVersion;
};

// The configuration load dialog calls the device identifier a serial number.
enum class DeviceIdLabel { DeviceId, SerialNumber };

// The six texts that are shown, as plain values.
struct TerminalIdentityTexts {
    std::wstring programName;
    std::wstring programVersion;
    std::wstring terminal;
    std::wstring deviceId;
    std::wstring componentVersion;
    std::wstring protocolVersion;
};

// The six shown texts as the windows and the command line present them, each on its own
// line: control characters in a text become spaces.
std::wstring FormatTerminalIdentity(const TerminalIdentityTexts& texts, DeviceIdLabel label);
std::wstring FormatTerminalIdentity(const CTerminalIdentity& identity, DeviceIdLabel label);
