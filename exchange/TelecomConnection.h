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
// its closing sequence. Nothing throws: Open returns a result code and the calls
// report success as true.
class CTelecomConnection {
public:
    CTelecomConnection() = default;
    ~CTelecomConnection() { Close(); }
    CTelecomConnection(const CTelecomConnection&) = delete;
    CTelecomConnection& operator=(const CTelecomConnection&) = delete;

    // COM, instance, OpenPort, WaitReady(3000). Returns 0, or 1 to 4 after the message
    // of the failed step (shown when the exchange shows messages) with everything
    // acquired so far released again. For 1 and 2 the message and the exchange's
    // CreationFailure carry what failed.
    int Open(CExchangeObject& exchange, const std::wstring& port, ConnectionKind kind);

    // ClosePort (once the link is open), Release, CoUninitialize. Safe to repeat.
    void Close();

    bool SendCommand(const std::wstring& command);
    bool SendData(const std::wstring& data);
    bool EndData();
    bool Receive(std::wstring& reply);
    bool WaitReady(long timeoutMs);
    std::wstring ComponentVersion();
    std::wstring ProtocolVersion();
    // Version 2 or later: requests go ahead and the first failure is kept, so a refusal
    // shows only at a later call.
    bool SendsAhead();

private:
    // Declared in this order so that the instance goes before COM is uninitialised.
    std::optional<util::CComApartment> m_apartment;
    CTelecomClient m_client;
    bool m_linkOpen = false;
};
