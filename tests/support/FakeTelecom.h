#pragma once
#include "contract/ITelecom.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// An in-process ITelecom that records every call and plays a scripted terminal.
// Calls are recorded as text: "OpenPort COM3", "WaitReady 3000", "SendCommand --s",
// "SendData x", "EndData", "Receive", "ClosePort", "GetComponentVersion",
// "GetProtocolVersion".
class FakeTelecom final : public ITelecom {
public:
    FakeTelecom() = default;
    FakeTelecom(const FakeTelecom&) = delete;
    FakeTelecom& operator=(const FakeTelecom&) = delete;

    // The result a call gives, chosen by its full record ("SendCommand --h") before its
    // method name ("Receive"); occurrence 0 means every time, n only the n-th such call.
    // Calls without a rule succeed with 1.
    void SetResult(const std::wstring& call, long result, int occurrence = 0);

    // Replies that Receive hands out in order; with none left it gives an empty reply.
    void QueueReplies(const std::vector<std::wstring>& replies);
    // Replies queued when a call happens, as a terminal answers a command.
    void RepliesAfter(const std::wstring& call, const std::vector<std::wstring>& replies);

    // Decides before the rules: a call for which it gives true fails with 0.
    std::function<bool(const std::wstring& call)> failWhen;
    // A Receive with no reply left fails instead of giving an empty reply.
    bool receiveFailsWithoutReply = false;

    const std::vector<std::wstring>& Calls() const { return m_calls; }
    size_t PendingReplies() const { return m_replies.size(); }
    // The test holds one reference; an exchange must give back all of its own.
    ULONG References() const { return m_references; }
    // What CoInitializeEx said when the link was opened: S_FALSE means COM was
    // already initialised apartment-threaded on the calling thread.
    HRESULT ApartmentAtOpen() const { return m_apartmentAtOpen; }

    std::wstring componentVersion = L"1.0.0.0";
    std::wstring protocolVersion = L"1";

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_references; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE OpenPort(BSTR port, long* result) override;
    HRESULT STDMETHODCALLTYPE Reserved2() override;
    HRESULT STDMETHODCALLTYPE ClosePort(long* result) override;
    HRESULT STDMETHODCALLTYPE SendCommand(BSTR command, long* result) override;
    HRESULT STDMETHODCALLTYPE SendData(BSTR data, long* result) override;
    HRESULT STDMETHODCALLTYPE Receive(BSTR* reply, long* result) override;
    HRESULT STDMETHODCALLTYPE EndData(long* result) override;
    HRESULT STDMETHODCALLTYPE Reserved8() override;
    HRESULT STDMETHODCALLTYPE GetComponentVersion(BSTR* version) override;
    HRESULT STDMETHODCALLTYPE GetProtocolVersion(BSTR* version) override;
    HRESULT STDMETHODCALLTYPE WaitReady(long timeoutMs, long* result) override;

private:
    // Records the call, queues its replies and gives its result.
    long Record(const std::wstring& method, const std::wstring& argument = std::wstring(), bool hasArgument = false);

    ULONG m_references = 1;
    std::vector<std::wstring> m_calls;
    std::map<std::wstring, int> m_occurrences;
    std::map<std::pair<std::wstring, int>, long> m_results;
    std::map<std::wstring, std::vector<std::wstring>> m_repliesAfter;
    std::deque<std::wstring> m_replies;
    HRESULT m_apartmentAtOpen = E_UNEXPECTED;
};

// While it lives, every exchange creates its component through here: it hands out
// the fake, or fails creation with result code 1 or 2. Scopes nest: when an inner one
// ends, the outer one is in force again.
class ScopedTelecomFactory {
public:
    explicit ScopedTelecomFactory(FakeTelecom& fake);
    explicit ScopedTelecomFactory(int creationFailure);
    ~ScopedTelecomFactory();
    ScopedTelecomFactory(const ScopedTelecomFactory&) = delete;
    ScopedTelecomFactory& operator=(const ScopedTelecomFactory&) = delete;

    int Creations() const { return *m_creations; }

private:
    std::shared_ptr<int> m_creations = std::make_shared<int>(0);
};

}  // namespace testing_support
