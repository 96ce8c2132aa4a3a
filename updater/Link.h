#pragma once
#include "client/TelecomClient.h"
#include "contract/ITelecom.h"

#include <string>

namespace updater {

// The program's one component instance and its link to the terminal, whose port is
// closed again at the end. Every call succeeds when the component's result is 1 or more.
class CLink : private CTelecomClient {
public:
    // Takes over one reference; null means the component was not created.
    explicit CLink(ITelecom* telecom);
    // Closes the port if it is marked open, then releases the instance.
    ~CLink();
    CLink(const CLink&) = delete;
    CLink& operator=(const CLink&) = delete;

    using CTelecomClient::IsCreated;
    bool IsPortOpen() const { return m_portOpen; }

    // OpenLink; a terminal that does not answer closes the port again.
    bool Open(const std::wstring& port);
    using CTelecomClient::EndData;
    using CTelecomClient::Receive;
    using CTelecomClient::SendCommand;
    using CTelecomClient::SendData;

private:
    bool m_portOpen = false;
};

}  // namespace updater
