#include "FakeTelecom.h"

namespace {

std::wstring Text(BSTR value)
{
    return value ? std::wstring(value, ::SysStringLen(value)) : std::wstring();
}

}  // namespace

HRESULT CFakeTelecom::QueryInterface(REFIID iid, void** object)
{
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_ITelecom) {
        *object = this;
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

long CFakeTelecom::Record(const std::wstring& call)
{
    // Logged before `fails` is asked, so a refused call still shows up in `calls`. An unset
    // `fails` means success.
    calls.push_back(call);
    return fails && fails(call) ? 0 : 1;
}

HRESULT CFakeTelecom::OpenPort(BSTR port, long* result)
{
    *result = Record(L"OpenPort:" + Text(port));
    return S_OK;
}

HRESULT CFakeTelecom::Reserved2()
{
    calls.push_back(L"Reserved2");
    return E_NOTIMPL;
}

HRESULT CFakeTelecom::ClosePort(long* result)
{
    *result = Record(L"ClosePort");
    return S_OK;
}

HRESULT CFakeTelecom::SendCommand(BSTR command, long* result)
{
    *result = Record(L"SendCommand:" + Text(command));
    return S_OK;
}

HRESULT CFakeTelecom::SendData(BSTR data, long* result)
{
    *result = Record(L"SendData:" + Text(data));
    return S_OK;
}

HRESULT CFakeTelecom::Receive(BSTR* reply, long* result)
{
    *result = Record(L"Receive");
    // A call refused by `fails` leaves the queue alone, so the same reply is still there for the
    // next Receive.
    if (*result == 0 || replies.empty()) {
        *result = 0;
        *reply = nullptr;
        return S_OK;
    }
    *reply = ::SysAllocString(replies.front().c_str());
    replies.pop_front();
    return S_OK;
}

HRESULT CFakeTelecom::EndData(long* result)
{
    *result = Record(L"EndData");
    return S_OK;
}

HRESULT CFakeTelecom::Reserved8()
{
    calls.push_back(L"Reserved8");
    return E_NOTIMPL;
}

HRESULT CFakeTelecom::GetComponentVersion(BSTR* version)
{
    calls.push_back(L"GetComponentVersion");
    *version = ::SysAllocString(L"fake");
    return S_OK;
}

HRESULT CFakeTelecom::GetProtocolVersion(BSTR* version)
{
    calls.push_back(L"GetProtocolVersion");
    *version = ::SysAllocString(L"1");
    return S_OK;
}

HRESULT CFakeTelecom::WaitReady(long timeoutMs, long* result)
{
    *result = Record(L"WaitReady:" + std::to_wstring(timeoutMs));
    // With `now` at 1000 and a timeout of 500, a failed wait leaves the clock at 1500; a
    // successful one takes no time.
    if (*result == 0 && clock)
        clock->now += static_cast<std::uint64_t>(timeoutMs);
    return S_OK;
}
