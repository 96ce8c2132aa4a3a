#pragma once
#include "contract/ITelecom.h"
#include "util/Handle.h"

#include <string>

enum class TelecomCreation { Created, NotRegistered, NotCreated };

// How opening the link ended: open, or the step that failed.
enum class LinkOpening { Open, PortNotOpened, NotAnswering };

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
    // The reply text is empty without an instance.
    bool Receive(std::wstring& reply);
    bool WaitReady(long timeoutMs);
    std::wstring ComponentVersion();
    std::wstring ProtocolVersion();
    // Version 2 or later: requests go ahead and the first failure is kept, so a refusal
    // shows only at a later call.
    bool SendsAhead();

    // How every exchange and dravpush_pc open their link: OpenPort, then WaitReady within
    // kReadyTimeoutMs. A terminal that does not answer leaves the port as it is: the caller
    // knows whether to close it.
    static const long kReadyTimeoutMs = 3000;
    LinkOpening OpenLink(const std::wstring& port);

private:
    util::CComPtr<ITelecom> m_telecom;
};
