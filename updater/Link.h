#pragma once
#include "client/TelecomClient.h"
#include "contract/ITelecom.h"

#include <string>

namespace updater {

// The program's one component instance and its link to the terminal. Every call
// succeeds when the component's result is 1 or more.
class CLink {
public:
    // Takes over one reference; null means the component was not created.
    explicit CLink(ITelecom* telecom);
    // Closes the port if it is marked open, then releases the instance.
    ~CLink();
    CLink(const CLink&) = delete;
    CLink& operator=(const CLink&) = delete;

    bool IsCreated() const { return m_telecom.IsCreated(); }
    bool IsPortOpen() const { return m_portOpen; }

    // OpenPort, then WaitReady(3000); a terminal that does not answer closes the port again.
    bool Open(const std::wstring& port);
    bool SendCommand(const std::wstring& command);
    bool SendData(const std::wstring& data);
    bool EndData();
    bool Receive(std::wstring& reply);

private:
    CTelecomClient m_telecom;
    bool m_portOpen = false;
};

}  // namespace updater
