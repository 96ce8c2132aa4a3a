#include "updater/Link.h"

namespace updater {

namespace {

const long kReadyTimeoutMs = 3000;

bool Succeeded(long result)
{
    return result >= 1;
}

// A BSTR owned for one call.
class CBstr {
public:
    CBstr() = default;
    explicit CBstr(const std::wstring& text) : value_(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size())))
    {
    }
    ~CBstr() { ::SysFreeString(value_); }
    CBstr(const CBstr&) = delete;
    CBstr& operator=(const CBstr&) = delete;

    BSTR Get() const { return value_; }
    BSTR* Out() { return &value_; }
    std::wstring Text() const { return value_ ? std::wstring(value_, ::SysStringLen(value_)) : std::wstring(); }

private:
    BSTR value_ = nullptr;
};

}  // namespace

CLink::CLink(ITelecom* telecom) : telecom_(telecom) {}

CLink::~CLink()
{
    if (!telecom_)
        return;
    if (portOpen_) {
        long ignored = 0;
        telecom_->ClosePort(&ignored);
    }
    telecom_->Release();
}

bool CLink::Open(const std::wstring& port)
{
    if (!telecom_)
        return false;
    CBstr text(port);
    long result = 0;
    telecom_->OpenPort(text.Get(), &result);
    if (!Succeeded(result))
        return false;
    portOpen_ = true;
    result = 0;
    telecom_->WaitReady(kReadyTimeoutMs, &result);
    if (Succeeded(result))
        return true;
    long ignored = 0;
    telecom_->ClosePort(&ignored);
    portOpen_ = false;
    return false;
}

bool CLink::SendCommand(const std::wstring& command)
{
    if (!telecom_)
        return false;
    CBstr text(command);
    long result = 0;
    telecom_->SendCommand(text.Get(), &result);
    return Succeeded(result);
}

bool CLink::SendData(const std::wstring& data)
{
    if (!telecom_)
        return false;
    CBstr text(data);
    long result = 0;
    telecom_->SendData(text.Get(), &result);
    return Succeeded(result);
}

bool CLink::EndData()
{
    if (!telecom_)
        return false;
    long result = 0;
    telecom_->EndData(&result);
    return Succeeded(result);
}

bool CLink::Receive(std::wstring& reply)
{
    if (!telecom_)
        return false;
    CBstr text;
    long result = 0;
    telecom_->Receive(text.Out(), &result);
    reply = text.Text();
    return Succeeded(result);
}

}  // namespace updater
