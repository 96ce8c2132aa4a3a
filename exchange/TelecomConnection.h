#pragma once
#include "client/TelecomClient.h"
#include "contract/ITelecom.h"
#include "util/Handle.h"

#include <functional>
#include <optional>
#include <string>

class CExchangeObject;

// Creates a component instance: kExchangeSuccess with *telecom set (the caller owns
// one reference), or kComponentNotRegistered or kComponentNotCreated with what failed
// in failure (may stay empty).
using TelecomFactory = std::function<int(ITelecom** telecom, std::wstring& failure)>;

// Creation through COM: the ProgID resolved, the instance created in-process.
// COM must be initialised on the calling thread.
// *failure (when given) says why it failed (CTelecomClient::CreateInstance).
int CreateTelecom(const wchar_t* progId, ITelecom** telecom, std::wstring* failure = nullptr);

// Replaces how every exchange creates its instance (tests use a fake component);
// an empty factory restores CreateTelecom with "KVC.TelecomX2".
void SetTelecomFactory(TelecomFactory factory);

// The exchanges word their connection failures differently; the directory upload
// also passes the port text on unchanged.
enum class ConnectionKind { Identification, Common, Upload };

// The connection sequence shared by every exchange and, on destruction or Close,
// its closing sequence. Nothing throws: Open returns a result code and the link calls,
// those of the client, report success as true.
class CTelecomConnection : private CTelecomClient {
public:
    CTelecomConnection() = default;
    ~CTelecomConnection() { Close(); }
    CTelecomConnection(const CTelecomConnection&) = delete;
    CTelecomConnection& operator=(const CTelecomConnection&) = delete;

    // COM, instance, OpenLink. Returns 0, or 1 to 4 after the message
    // of the failed step (shown when the exchange shows messages) with everything
    // acquired so far released again. For 1 and 2 the message and the exchange's
    // CreationFailure carry what failed.
    int Open(CExchangeObject& exchange, const std::wstring& port, ConnectionKind kind);

    // ClosePort (once the link is open), Release, CoUninitialize. Safe to repeat.
    void Close();

    using CTelecomClient::ComponentVersion;
    using CTelecomClient::EndData;
    using CTelecomClient::ProtocolVersion;
    using CTelecomClient::Receive;
    using CTelecomClient::SendCommand;
    using CTelecomClient::SendData;
    using CTelecomClient::SendsAhead;
    using CTelecomClient::WaitReady;

private:
    // The instance goes in Close, before COM is uninitialised.
    std::optional<util::CComApartment> m_apartment;
    bool m_linkOpen = false;
};
