#pragma once
#include <string>

// What a port text names: the one rule for the component, the exchanges, the updater and
// the port lists of the windows. Each caller translates as its own exchange prescribes;
// the texts and the devices they name are here.

// The terminal's USB desktop link, offered to the operator as "USB".
inline constexpr wchar_t kUsbPortText[] = L"USB";
// The same device link as the desktop connection manager (ActiveSync) sees it.
inline constexpr wchar_t kActiveSyncPortText[] = L"ActiveSync";
// The USB serial device of that link.
inline constexpr wchar_t kUsbDevice[] = L"\\\\.\\WCEUSBSH001";
// A serial port name becomes a device path behind this prefix: COM12 is \\.\COM12.
inline constexpr wchar_t kDevicePrefix[] = L"\\\\.\\";

struct PortTarget {
    enum class Kind { Unsupported, Serial, Tcp };
    Kind kind = Kind::Unsupported;
    std::wstring device;  // Serial: the path to open, e.g. \\.\COM3
    std::wstring host;    // Tcp
    std::wstring port;    // Tcp: decimal 1..65535
};

// "COM1".."COM256", "USB" and "ActiveSync" (each in any case: the USB device), "\\.\..."
// devices and "tcp:HOST:PORT"; anything else (an empty text, a malformed tcp text) is
// unsupported.
PortTarget ParsePortText(const std::wstring& text);
