#pragma once
#include "LinkTransport.h"
#include "util/Handle.h"

#include <memory>
#include <string>

// The link over a serial port or a serial-style device (115200 baud, 8N1, no flow
// control). Reads and writes are overlapped so that a stuck driver cannot hold a
// call beyond its time limit.
class CSerialTransport : public ILinkTransport {
public:
    // Opens the device path (for example \\.\COM3); nothing when it cannot be used.
    static std::unique_ptr<CSerialTransport> Open(const std::wstring& device);

    ReadResult Read(std::string& received, unsigned long timeoutMs) override;
    bool Write(const std::string& bytes, unsigned long timeoutMs) override;

private:
    CSerialTransport(HANDLE port, HANDLE event) : m_port(port), m_event(event) {}

    // Waits for an overlapped call; cancels it when the time is up. False when it failed or was cancelled.
    bool Complete(OVERLAPPED& overlapped, BOOL started, unsigned long timeoutMs, DWORD& transferred);

    util::CFileHandle m_port;
    util::CHandle m_event;
};
