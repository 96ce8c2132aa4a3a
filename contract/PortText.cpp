/*
 * Turns a port text into a serial device path or a TCP host and port by trying the known forms in
 * turn. The target starts as Unsupported and gets its kind only when a form matches in full, so
 * "COM0" or "tcp:host" comes back Unsupported.
 */
#include "PortText.h"

#include <cwctype>

namespace {

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::towupper(text[i]) != std::towupper(prefix[i]))
            return false;
    }
    return true;
}

bool EqualsNoCase(const std::wstring& text, const std::wstring& other)
{
    return text.size() == other.size() && StartsWithNoCase(text, other);
}

// A decimal number without sign or leading zero, within [low, high].
bool IsNumberWithin(const std::wstring& digits, unsigned long low, unsigned long high)
{
    // Five digits at most keep the sum below 100000, so it can't overflow; "65536" passes here and
    // fails the range test.
    if (digits.empty() || digits.size() > 5 || digits[0] == L'0')
        return false;
    unsigned long value = 0;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9')
            return false;
        value = value * 10 + (c - L'0');
    }
    return value >= low && value <= high;
}

}  // namespace

PortTarget ParsePortText(const std::wstring& text)
{
    const std::wstring devicePrefix = kDevicePrefix;
    PortTarget target;
    // The prefix test runs first, which guarantees the three characters that substr skips. "COM12"
    // leaves "12" and gives \\.\COM12.
    if (StartsWithNoCase(text, L"COM") && IsNumberWithin(text.substr(3), 1, 256)) {
        target.kind = PortTarget::Kind::Serial;
        target.device = devicePrefix + text;
    } else if (EqualsNoCase(text, kUsbPortText) || EqualsNoCase(text, kActiveSyncPortText)) {
        target.kind = PortTarget::Kind::Serial;
        target.device = kUsbDevice;
    } else if (text.size() > devicePrefix.size() && text.compare(0, devicePrefix.size(), devicePrefix) == 0) {
        target.kind = PortTarget::Kind::Serial;
        target.device = text;
    } else if (StartsWithNoCase(text, L"tcp:")) {
        const std::wstring address = text.substr(4);
        // The last colon splits off the port, since an IPv6 host has colons of its own:
        // "[::1]:7447" splits into "[::1]" and "7447".
        const std::size_t colon = address.rfind(L':');
        if (colon == std::wstring::npos || colon == 0 || !IsNumberWithin(address.substr(colon + 1), 1, 65535))
            return target;
        std::wstring host = address.substr(0, colon);
        // IPv6 addresses come in brackets: tcp:[::1]:7447
        if (host.size() > 2 && host.front() == L'[' && host.back() == L']')
            host = host.substr(1, host.size() - 2);
        target.kind = PortTarget::Kind::Tcp;
        target.host = host;
        target.port = address.substr(colon + 1);
    }
    return target;
}
