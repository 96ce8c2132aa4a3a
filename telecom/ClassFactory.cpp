/*
 * Creates CTelecom objects for COM clients and counts its own references. Each factory holds one
 * module lock from construction to destruction, and LockServer lets a client add or remove further
 * ones.
 */
#include "ClassFactory.h"

#include "Module.h"
#include "Telecom.h"

#include <new>

CTelecomClassFactory::CTelecomClassFactory()
{
    module::Lock();
}

CTelecomClassFactory::~CTelecomClassFactory()
{
    module::Unlock();
}

HRESULT CTelecomClassFactory::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CTelecomClassFactory::AddRef()
{
    return ++m_references;
}

ULONG CTelecomClassFactory::Release()
{
    // The result is kept in a local because the member is gone after delete this.
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CTelecomClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    CTelecom* telecom = new (std::nothrow) CTelecom();
    if (!telecom)
        return E_OUTOFMEMORY;
    const HRESULT result = telecom->QueryInterface(iid, object);
    // Gives up the reference held here; after a successful query the client's own reference keeps
    // the object alive.
    telecom->Release();
    return result;
}

HRESULT CTelecomClassFactory::LockServer(BOOL lock)
{
    if (lock)
        module::Lock();
    else
        module::Unlock();
    return S_OK;
}
