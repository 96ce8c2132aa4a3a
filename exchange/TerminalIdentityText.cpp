/*
 * Builds the text that describes an identified terminal as three blocks parted by blank lines. The
 * overload for CTerminalIdentity only gathers the values; the layout and the cleaning of each
 * value lie in the one for TerminalIdentityTexts.
 */
#include "exchange/TerminalIdentity.h"

#include "exchange/TerminalReplies.h"

std::wstring FormatTerminalIdentity(const TerminalIdentityTexts& texts, DeviceIdLabel label)
{
    // The terminal's texts stay one line each: a line break in them would add lines
    // such as a second "DeviceID:".
    const wchar_t* deviceLabel = label == DeviceIdLabel::SerialNumber ? L"Серийный номер: " : L"DeviceID: ";
    return L"Программа: " + FileSafeText(texts.programName) + L"\nВерсия программы: " +
           FileSafeText(texts.programVersion) + L"\n\nТерминал: " + FileSafeText(texts.terminal) + L"\n" +
           deviceLabel + FileSafeText(texts.deviceId) + L"\n\nВерсия telecom.dll: " +
           FileSafeText(texts.componentVersion) + L"\nВерсия протокола telecom: " + FileSafeText(texts.protocolVersion);
}

std::wstring FormatTerminalIdentity(const CTerminalIdentity& identity, DeviceIdLabel label)
{
    // The values fill TerminalIdentityTexts by position, so their order must follow its fields: a
    // swap would put a value under the wrong label.
    return FormatTerminalIdentity({identity.ProgramName(), identity.ProgramVersion(), identity.Terminal(),
                                   identity.DeviceId(), identity.ComponentVersion(), identity.ProtocolVersion()},
                                  label);
}
