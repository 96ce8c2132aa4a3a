#include "SerialTransport.h"

namespace {

// Extra time given to the driver beyond the serial time-outs before a call is cancelled.
constexpr DWORD kDriverGraceMs = 500;
// A read returns this long after the last byte that arrived. (Wine does not implement
// the "return at the first byte" setting of the read time-outs; this works everywhere.)
constexpr DWORD kByteGapMs = 5;

bool Configure(HANDLE port)
{
    DCB settings{};
    settings.DCBlength = sizeof(settings);
    if (!::GetCommState(port, &settings))
        return false;
    settings.BaudRate = CBR_115200;
    settings.ByteSize = 8;
    settings.Parity = NOPARITY;
    settings.StopBits = ONESTOPBIT;
    settings.fBinary = TRUE;
    settings.fParity = FALSE;
    settings.fOutxCtsFlow = FALSE;
    settings.fOutxDsrFlow = FALSE;
    settings.fDsrSensitivity = FALSE;
    settings.fOutX = FALSE;
    settings.fInX = FALSE;
    settings.fDtrControl = DTR_CONTROL_ENABLE;
    settings.fRtsControl = RTS_CONTROL_ENABLE;
    return ::SetCommState(port, &settings) && ::PurgeComm(port, PURGE_RXCLEAR | PURGE_TXCLEAR);
}

// Both time limits must be at least 1 ms: a zero total read time-out would wait for
// the first byte for ever.
bool SetTimeouts(HANDLE port, DWORD timeoutMs)
{
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = kByteGapMs;
    timeouts.ReadTotalTimeoutConstant = timeoutMs == 0 ? 1 : timeoutMs;
    timeouts.WriteTotalTimeoutConstant = timeoutMs == 0 ? 1 : timeoutMs;
    return ::SetCommTimeouts(port, &timeouts);
}

}  // namespace

std::unique_ptr<CSerialTransport> CSerialTransport::Open(const std::wstring& device)
{
    util::CFileHandle port(::CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_OVERLAPPED, nullptr));
    if (!port || !Configure(port.Get()) || !SetTimeouts(port.Get(), 0))
        return nullptr;
    util::CHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event)
        return nullptr;
    return std::unique_ptr<CSerialTransport>(new CSerialTransport(port.Release(), event.Release()));
}

bool CSerialTransport::Complete(OVERLAPPED& overlapped, BOOL started, unsigned long timeoutMs, DWORD& transferred)
{
    transferred = 0;
    if (!started && ::GetLastError() != ERROR_IO_PENDING)
        return false;
    if (::WaitForSingleObject(m_event.Get(), timeoutMs + kDriverGraceMs) != WAIT_OBJECT_0)
        ::CancelIo(m_port.Get());
    if (::GetOverlappedResult(m_port.Get(), &overlapped, &transferred, TRUE))
        return true;
    // Windows ends a read that timed out with success and no bytes, Wine with a time-out error.
    const DWORD error = ::GetLastError();
    return transferred == 0 && (error == ERROR_TIMEOUT || error == ERROR_SEM_TIMEOUT || error == WAIT_TIMEOUT);
}

ILinkTransport::ReadResult CSerialTransport::Read(std::string& received, unsigned long timeoutMs)
{
    if (!SetTimeouts(m_port.Get(), timeoutMs))
        return ReadResult::Broken;
    char buffer[4096];
    OVERLAPPED overlapped{};
    overlapped.hEvent = m_event.Get();
    ::ResetEvent(m_event.Get());
    DWORD count = 0;
    const BOOL started = ::ReadFile(m_port.Get(), buffer, sizeof(buffer), nullptr, &overlapped);
    if (!Complete(overlapped, started, timeoutMs, count))
        return ReadResult::Broken;
    if (count == 0)
        return ReadResult::Timeout;
    received.append(buffer, count);
    return ReadResult::Data;
}

bool CSerialTransport::Write(const std::string& bytes, unsigned long timeoutMs)
{
    if (!SetTimeouts(m_port.Get(), timeoutMs))
        return false;
    OVERLAPPED overlapped{};
    overlapped.hEvent = m_event.Get();
    ::ResetEvent(m_event.Get());
    DWORD count = 0;
    const BOOL started =
        ::WriteFile(m_port.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &overlapped);
    return Complete(overlapped, started, timeoutMs, count) && count == bytes.size();
}
