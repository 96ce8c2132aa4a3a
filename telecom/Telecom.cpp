/*
 * Implements the COM object through which a caller talks to a terminal: it turns BSTR arguments
 * into UTF-8, passes them to the link and turns replies back. OpenPort has to succeed before
 * commands, data and replies can, since these go through m_link, which is empty until then and
 * again after ClosePort. Calls on the link run in one wrapper that keeps two answers apart: the
 * HRESULT tells whether the call itself ran, the result argument whether it succeeded.
 */
#include "Telecom.h"

#include "Module.h"
#include "SerialTransport.h"
#include "TcpTransport.h"
#include "Utf8.h"
#include "contract/PortText.h"

#include <new>

namespace {

constexpr unsigned long kConnectTimeoutMs = 5000;

// The highest link protocol version the component offers: the highest it speaks, or the
// version "1", "2" or "3" in the environment variable TELECOM_PROTOCOL, so that a test
// or a benchmark can play an older component against a newer terminal.
int OfferedProtocol()
{
    // A length of 1 rules out an unset or empty variable (0) and longer texts such as "10"; these,
    // like "0", leave the highest version in force.
    wchar_t value[8] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"TELECOM_PROTOCOL", value, 8);
    if (length == 1 && value[0] >= L'1' && value[0] <= L'0' + kHighestProtocolVersion)
        return value[0] - L'0';
    return kHighestProtocolVersion;
}

std::wstring TextOf(BSTR text)
{
    // The stored length is used, so embedded zeros survive; a null BSTR is a valid empty string.
    return text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
}

// Runs one call: the result is 1 when the body succeeds, 0 otherwise, and nothing
// escapes to the caller.
template <typename Body>
HRESULT Call(long* result, Body&& body)
{
    if (!result)
        return E_POINTER;
    *result = 0;
    // The result is already 0 here, so a throwing body leaves a failure behind; C++ exceptions
    // must not cross the COM boundary.
    try {
        *result = body() ? 1 : 0;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT ReturnText(BSTR* out, const std::wstring& text)
{
    if (!out)
        return E_POINTER;
    *out = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// A reply line goes from UTF-8 straight into the string handed out.
HRESULT ReturnText(BSTR* out, const std::string& utf8)
{
    if (!out)
        return E_POINTER;
    // The first pass only measures, the second writes. SysAllocStringLen adds the closing zero
    // itself, so length leaves it out.
    const std::size_t length = FromUtf8(utf8, nullptr, 0);
    *out = ::SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (!*out)
        return E_OUTOFMEMORY;
    FromUtf8(utf8, *out, length);
    return S_OK;
}

}  // namespace

CTelecom::CTelecom()
{
    module::Lock();
}

CTelecom::~CTelecom()
{
    module::Unlock();
}

HRESULT CTelecom::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    // All three interfaces give the same pointer; COM compares objects by their IUnknown pointer,
    // which must not vary.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_ITelecom) {
        *object = static_cast<ITelecom*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CTelecom::AddRef()
{
    return ++m_references;
}

ULONG CTelecom::Release()
{
    // The count is copied because the member no longer exists after the delete. It starts at 1, so
    // the creator owes one Release.
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CTelecom::GetTypeInfoCount(UINT* count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT CTelecom::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info)
        *info = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT CTelecom::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

HRESULT CTelecom::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

HRESULT CTelecom::OpenPort(BSTR port, long* result)
{
    return Call(result, [&] { return Open(TextOf(port)); });
}

HRESULT CTelecom::Reserved2()
{
    return E_NOTIMPL;
}

HRESULT CTelecom::ClosePort(long* result)
{
    return Call(result, [&] {
        if (!m_link)
            return false;
        CloseLink();
        return true;
    });
}

HRESULT CTelecom::SendCommand(BSTR command, long* result)
{
    return Call(result, [&] { return m_link && m_link->Command(Utf8Of(command)); });
}

HRESULT CTelecom::SendData(BSTR data, long* result)
{
    return Call(result, [&] { return m_link && m_link->Data(Utf8Of(data)); });
}

HRESULT CTelecom::Receive(BSTR* reply, long* result)
{
    if (!reply)
        return E_POINTER;
    *reply = nullptr;
    // With no link the call still returns S_OK with result 0, and reply becomes an empty string
    // that the caller has to free.
    std::string line;
    const HRESULT outcome = Call(result, [&] { return m_link && m_link->Receive(line); });
    // A failed call hands out nothing: the caller would never free it.
    return FAILED(outcome) ? outcome : ReturnText(reply, line);
}

HRESULT CTelecom::EndData(long* result)
{
    return Call(result, [&] { return m_link && m_link->EndData(); });
}

HRESULT CTelecom::Reserved8()
{
    return E_NOTIMPL;
}

HRESULT CTelecom::GetComponentVersion(BSTR* version)
{
    return ReturnText(version, module::FileVersion());
}

HRESULT CTelecom::GetProtocolVersion(BSTR* version)
{
    return ReturnText(version, std::to_wstring(m_link ? m_link->Version() : m_lastVersion));
}

HRESULT CTelecom::WaitReady(long timeoutMs, long* result)
{
    return Call(result, [&] {
        // A negative limit becomes 0: cast directly, -1 would turn into 4294967295 ms, some 49
        // days.
        return m_link && m_link->WaitReady(timeoutMs > 0 ? static_cast<unsigned long>(timeoutMs) : 0);
    });
}

bool CTelecom::Open(const std::wstring& port)
{
    // The old link goes first, whatever the new text says: a serial port is opened without
    // sharing, so opening the same one again would fail while the old handle is held.
    CloseLink();
    const PortTarget target = ParsePortText(port);
    std::unique_ptr<ILinkTransport> transport;
    switch (target.kind) {
    case PortTarget::Kind::Serial:
        transport = CSerialTransport::Open(target.device);
        break;
    case PortTarget::Kind::Tcp:
        transport = CTcpTransport::Connect(ToUtf8(target.host), ToUtf8(target.port), kConnectTimeoutMs);
        break;
    case PortTarget::Kind::Unsupported:
        break;
    }
    if (!transport)
        return false;
    m_link = std::make_unique<CTelecomLink>(std::move(transport), OfferedProtocol());
    return true;
}

// The reference holds its text only until the next call, which overwrites m_utf8.
const std::string& CTelecom::Utf8Of(BSTR text)
{
    ToUtf8(text, text ? ::SysStringLen(text) : 0, m_utf8);
    return m_utf8;
}

void CTelecom::CloseLink()
{
    if (!m_link)
        return;
    m_link->Close();
    // Read before reset destroys the link, so that GetProtocolVersion can still report it
    // afterwards.
    m_lastVersion = m_link->Version();
    m_link.reset();
}
