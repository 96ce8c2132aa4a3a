#pragma once
#include "exchange/ITelecom.h"
#include "updater/Clock.h"
#include "updater/Output.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// A clock whose time moves only when somebody waits.
class CFakeClock : public updater::IClock {
public:
    std::uint64_t now = 1000;
    std::vector<unsigned> sleeps;

    std::uint64_t NowMs() override { return now; }
    void Sleep(unsigned ms) override
    {
        sleeps.push_back(ms);
        now += ms;
    }
};

class CCapturedOutput : public updater::IOutput {
public:
    std::wstring text;
    void Write(const std::wstring& part) override { text += part; }
};

// An in-process stand-in for the component: records every call as "Name" or
// "Name:argument", answers Receive from a queue of replies (an empty queue fails),
// and fails the calls that `fails` picks.
class CFakeTelecom : public ITelecom {
public:
    std::vector<std::wstring> calls;
    std::deque<std::wstring> replies;
    std::function<bool(const std::wstring& call)> fails;
    // When set, a WaitReady that fails takes its whole timeout on this clock.
    CFakeClock* clock = nullptr;

    ULONG RefCount() const { return refs_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs_; }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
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
    // Records the call and returns its result.
    long Record(const std::wstring& call);

    ULONG refs_ = 1;
};
