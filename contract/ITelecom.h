#pragma once
// The interface of the Telecom component (ProgID "KVC.TelecomX2"). dravlink and
// dravpush_pc know the component only through this header.
#include <objbase.h>
#include <oaidl.h>

// {F48C498E-01F7-42D5-A123-E3DD2580AC28}
inline constexpr IID IID_ITelecom = {0xF48C498E, 0x01F7, 0x42D5, {0xA1, 0x23, 0xE3, 0xDD, 0x25, 0x80, 0xAC, 0x28}};

inline constexpr wchar_t kTelecomProgId[] = L"KVC.TelecomX2";

// A dual interface: IUnknown and IDispatch first, then these positions in order.
// Results come in the out long: 1 or more is success, 0 or less failure; the
// HRESULT carries nothing the callers use.
struct ITelecom : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE OpenPort(BSTR port, long* result) = 0;            // 1
    virtual HRESULT STDMETHODCALLTYPE Reserved2() = 0;                                   // 2: never called
    virtual HRESULT STDMETHODCALLTYPE ClosePort(long* result) = 0;                       // 3
    virtual HRESULT STDMETHODCALLTYPE SendCommand(BSTR command, long* result) = 0;       // 4
    virtual HRESULT STDMETHODCALLTYPE SendData(BSTR data, long* result) = 0;             // 5
    virtual HRESULT STDMETHODCALLTYPE Receive(BSTR* reply, long* result) = 0;            // 6
    virtual HRESULT STDMETHODCALLTYPE EndData(long* result) = 0;                         // 7
    virtual HRESULT STDMETHODCALLTYPE Reserved8() = 0;                                   // 8: never called
    virtual HRESULT STDMETHODCALLTYPE GetComponentVersion(BSTR* version) = 0;            // 9
    virtual HRESULT STDMETHODCALLTYPE GetProtocolVersion(BSTR* version) = 0;             // 10
    virtual HRESULT STDMETHODCALLTYPE WaitReady(long timeoutMs, long* result) = 0;       // 11
};
