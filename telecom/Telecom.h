#pragma once
#include "TelecomLink.h"
#include "contract/ITelecom.h"

#include <atomic>
#include <memory>
#include <string>

// The component object: ITelecom over the link protocol. Every call returns within
// its time limit; the result argument says whether the terminal answered with success.
// IDispatch is present for the layout only: it offers no type information.
class CTelecom final : public ITelecom {
public:
    CTelecom();
    ~CTelecom();
    CTelecom(const CTelecom&) = delete;
    CTelecom& operator=(const CTelecom&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

    // ITelecom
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
    bool Open(const std::wstring& port);
    void CloseLink();
    // The text in UTF-8, in a string kept from call to call (one data string a record).
    const std::string& Utf8Of(BSTR text);

    std::atomic<ULONG> m_references{1};
    std::unique_ptr<CTelecomLink> m_link;
    std::string m_utf8;
    int m_lastVersion = 1;  // agreed on the link closed last
};
