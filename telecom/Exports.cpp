// The entry points of an in-process COM server.
#include "ClassFactory.h"
#include "Module.h"
#include "Registration.h"
#include "contract/TelecomIds.h"

#include <new>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        module::SetInstance(instance);
        ::DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

// Returns a factory for the one class served here. The new factory's count goes 1, 2, 1 when the
// interface is supported, leaving the client's reference; otherwise it goes 1, 0 and the factory
// deletes itself.
STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (clsid != CLSID_TelecomX2)
        return CLASS_E_CLASSNOTAVAILABLE;
    CTelecomClassFactory* factory = new (std::nothrow) CTelecomClassFactory();
    if (!factory)
        return E_OUTOFMEMORY;
    const HRESULT result = factory->QueryInterface(iid, object);
    factory->Release();
    return result;
}

STDAPI DllCanUnloadNow()
{
    // COM may unload the DLL only after S_OK; S_FALSE keeps it in memory.
    return module::CanUnload() ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer()
{
    const std::wstring path = module::FilePath();
    // Without a path nothing is registered.
    return path.empty() ? SELFREG_E_CLASS : RegisterServer(path);
}

STDAPI DllUnregisterServer()
{
    return UnregisterServer();
}
