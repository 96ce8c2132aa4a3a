#include "FakeTelecom.h"

#include "exchange/TelecomConnection.h"

namespace testing_support {
namespace {

// Factories in force, the innermost last: a scope that ends gives the one outside it back.
std::vector<TelecomFactory>& FactoryStack()
{
    // Built on first use, so it is ready even for a scope made during static initialisation.
    static std::vector<TelecomFactory> stack;
    return stack;
}

void PushFactory(TelecomFactory factory)
{
    // The stack takes its copy first, because the next line moves the factory away.
    FactoryStack().push_back(factory);
    SetTelecomFactory(std::move(factory));
}

// A null BSTR counts as an empty string. The length comes from the BSTR itself, so embedded zero
// characters survive.
std::wstring TextOf(BSTR text)
{
    return text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
}

// The caller owns the new string and has to free it.
HRESULT ReturnText(BSTR* out, const std::wstring& text)
{
    if (!out)
        return E_POINTER;
    *out = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return S_OK;
}

HRESULT ReturnResult(long* out, long result)
{
    if (!out)
        return E_POINTER;
    *out = result;
    return S_OK;
}

}  // namespace

void FakeTelecom::SetResult(const std::wstring& call, long result, int occurrence)
{
    m_results[{call, occurrence}] = result;
}

void FakeTelecom::QueueReplies(const std::vector<std::wstring>& replies)
{
    m_replies.insert(m_replies.end(), replies.begin(), replies.end());
}

// The replies stay attached and are queued again each time the call happens; a second setting for
// the same call replaces the first.
void FakeTelecom::RepliesAfter(const std::wstring& call, const std::vector<std::wstring>& replies)
{
    m_repliesAfter[call] = replies;
}

long FakeTelecom::Record(const std::wstring& method, const std::wstring& argument, bool hasArgument)
{
    const std::wstring call = hasArgument ? method + L' ' + argument : method;
    m_calls.push_back(call);
    // Queued before the result is chosen, so a call that then fails still leaves its replies
    // waiting.
    const auto after = m_repliesAfter.find(call);
    if (after != m_repliesAfter.end())
        QueueReplies(after->second);

    // Returns before the counters move, so calls failed this way do not count towards a rule for
    // the n-th occurrence.
    if (failWhen && failWhen(call))
        return 0;
    const int callCount = ++m_occurrences[call];
    // A call without argument has the same text as its method and must be counted once only. After
    // "SendCommand --s", a first "SendCommand --h" is number 1 for its full text and number 2 for
    // its method.
    const int methodCount = call == method ? callCount : ++m_occurrences[method];
    // The first match wins: full text at this occurrence, full text at every occurrence, then the
    // method in the same order.
    for (const auto& key : {std::pair{call, callCount}, std::pair{call, 0}, std::pair{method, methodCount},
                            std::pair{method, 0}}) {
        const auto rule = m_results.find(key);
        if (rule != m_results.end())
            return rule->second;
    }
    return 1;
}

HRESULT FakeTelecom::QueryInterface(REFIID iid, void** object)
{
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_ITelecom) {
        *object = static_cast<ITelecom*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT FakeTelecom::GetTypeInfoCount(UINT* count)
{
    *count = 0;
    return S_OK;
}

HRESULT FakeTelecom::OpenPort(BSTR port, long* result)
{
    // Only probes the thread's COM state. Success, S_FALSE included, must be balanced by
    // CoUninitialize, while a failed call must not be.
    m_apartmentAtOpen = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(m_apartmentAtOpen))
        ::CoUninitialize();
    return ReturnResult(result, Record(L"OpenPort", TextOf(port), true));
}

HRESULT FakeTelecom::Reserved2()
{
    Record(L"Reserved2");
    return E_NOTIMPL;
}

HRESULT FakeTelecom::ClosePort(long* result)
{
    return ReturnResult(result, Record(L"ClosePort"));
}

HRESULT FakeTelecom::SendCommand(BSTR command, long* result)
{
    return ReturnResult(result, Record(L"SendCommand", TextOf(command), true));
}

HRESULT FakeTelecom::SendData(BSTR data, long* result)
{
    return ReturnResult(result, Record(L"SendData", TextOf(data), true));
}

HRESULT FakeTelecom::Receive(BSTR* reply, long* result)
{
    long outcome = Record(L"Receive");
    if (receiveFailsWithoutReply && m_replies.empty())
        outcome = 0;
    std::wstring text;
    // A failed Receive takes nothing from the queue, so its reply is still there for the next
    // attempt.
    if (outcome >= 1 && !m_replies.empty()) {
        text = m_replies.front();
        m_replies.pop_front();
    }
    // Set on failure too, so the caller always gets a string, if only an empty one.
    ReturnText(reply, text);
    return ReturnResult(result, outcome);
}

HRESULT FakeTelecom::EndData(long* result)
{
    return ReturnResult(result, Record(L"EndData"));
}

HRESULT FakeTelecom::Reserved8()
{
    Record(L"Reserved8");
    return E_NOTIMPL;
}

HRESULT FakeTelecom::GetComponentVersion(BSTR* version)
{
    Record(L"GetComponentVersion");
    return ReturnText(version, componentVersion);
}

HRESULT FakeTelecom::GetProtocolVersion(BSTR* version)
{
    Record(L"GetProtocolVersion");
    return ReturnText(version, protocolVersion);
}

HRESULT FakeTelecom::WaitReady(long timeoutMs, long* result)
{
    return ReturnResult(result, Record(L"WaitReady", std::to_wstring(timeoutMs), true));
}

ScopedTelecomFactory::ScopedTelecomFactory(FakeTelecom& fake)
{
    PushFactory([&fake, creations = m_creations](ITelecom** telecom, std::wstring&) {
        ++*creations;
        fake.AddRef();
        *telecom = &fake;
        return 0;
    });
}

ScopedTelecomFactory::ScopedTelecomFactory(int creationFailure)
{
    PushFactory([creationFailure, creations = m_creations](ITelecom** telecom, std::wstring&) {
        ++*creations;
        *telecom = nullptr;
        return creationFailure;
    });
}

ScopedTelecomFactory::~ScopedTelecomFactory()
{
    // Takes the last entry off whichever scope it belongs to, so scopes must end in the reverse
    // order of their creation. With none left the factory is set to null.
    FactoryStack().pop_back();
    SetTelecomFactory(FactoryStack().empty() ? nullptr : FactoryStack().back());
}

}  // namespace testing_support
