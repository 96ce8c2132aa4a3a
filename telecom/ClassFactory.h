/*
 * Declares a reference-counted COM class factory that deletes itself when its last reference is
 * released.
 */
#pragma once
#include <unknwn.h>

#include <atomic>

// Makes CTelecom objects; no aggregation.
class CTelecomClassFactory final : public IClassFactory {
public:
    CTelecomClassFactory();
    ~CTelecomClassFactory();
    CTelecomClassFactory(const CTelecomClassFactory&) = delete;
    CTelecomClassFactory& operator=(const CTelecomClassFactory&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

private:
    // Starts at 1 for whoever calls new; that creator must call Release once, even when its
    // QueryInterface fails.
    std::atomic<ULONG> m_references{1};
};
