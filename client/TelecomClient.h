#pragma once
#include "contract/ITelecom.h"
#include "util/Handle.h"

#include <string>

enum class TelecomCreation { Created, NotRegistered, NotCreated };

// One instance of the Telecom component and its calls. A call succeeds when the
// component's result is 1 or more; without an instance every call fails and the
// versions are empty. It keeps no state of the link: the callers know whether their
// port is open.
class CTelecomClient {
public:
    CTelecomClient() = default;
    // Takes over one reference; null means no instance.
    explicit CTelecomClient(ITelecom* telecom) : m_telecom(telecom) {}

    // Through COM: the ProgID resolved, the instance created in-process. COM must be
    // initialised on the calling thread. When Created, *telecom holds one reference;
    // otherwise *failure (when given) says what failed with its HRESULT, and which build
    // to install when the class is registered only for the other architecture.
    static TelecomCreation CreateInstance(const wchar_t* progId, ITelecom** telecom, std::wstring* failure = nullptr);
    // Releases the instance held and creates a new one.
    TelecomCreation Create(const wchar_t* progId = kTelecomProgId);
    // Releases the instance held and takes over this one (null: none).
    void Reset(ITelecom* telecom = nullptr) { m_telecom.Reset(telecom); }
    bool IsCreated() const { return static_cast<bool>(m_telecom); }

    bool OpenPort(const std::wstring& port);
    bool ClosePort();
    bool SendCommand(const std::wstring& command);
    bool SendData(const std::wstring& data);
    bool EndData();
    // The reply text is left as it is without an instance.
    bool Receive(std::wstring& reply);
    bool WaitReady(long timeoutMs);
    std::wstring ComponentVersion();
    std::wstring ProtocolVersion();

private:
    util::CComPtr<ITelecom> m_telecom;
};
