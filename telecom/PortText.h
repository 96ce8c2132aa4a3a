#pragma once
#include <string>

// What a port text handed to OpenPort names.
struct PortTarget {
    enum class Kind { Unsupported, Serial, Tcp };
    Kind kind = Kind::Unsupported;
    std::wstring device;  // Serial: the path to open, e.g. \\.\COM3
    std::string host;     // Tcp
    std::string port;     // Tcp: decimal 1..65535
};

// "COM1".."COM256" (any case), "\\.\..." devices and "tcp:HOST:PORT"; anything else
// (ActiveSync, an empty text, a malformed tcp text) is unsupported.
PortTarget ParsePortText(const std::wstring& text);
