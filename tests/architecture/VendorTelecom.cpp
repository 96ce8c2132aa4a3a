// vendor_telecom.dll: the tests' stand-in for a terminal vendor's Telecom component, an
// in-process server of a class of its own, registered for the ProgID "KVC.TelecomX2"
// in a test prefix. It serves instances of our component: it loads the telecom.dll
// beside it and asks that for its class.
#include "contract/TelecomIds.h"

#include <windows.h>

#include <string>

namespace {

// {C8030663-3E0C-4603-B836-2CD6C6090D63}
const CLSID kVendorClass = {0xC8030663, 0x3E0C, 0x4603, {0xB8, 0x36, 0x2C, 0xD6, 0xC6, 0x09, 0x0D, 0x63}};

HMODULE g_module = nullptr;

using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_module = instance;
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (clsid != kVendorClass)
        return CLASS_E_CLASSNOTAVAILABLE;
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(g_module, path, MAX_PATH);
    std::wstring telecom(path);
    telecom.erase(telecom.find_last_of(L'\\') + 1);
    // Stays loaded for the process, as the instances it serves live in it.
    const HMODULE served = ::LoadLibraryW((telecom + L"telecom.dll").c_str());
    if (!served)
        return HRESULT_FROM_WIN32(::GetLastError());
    const auto get = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(::GetProcAddress(served, "DllGetClassObject")));
    return get ? get(CLSID_TelecomX2, iid, object) : E_UNEXPECTED;
}

STDAPI DllCanUnloadNow()
{
    return S_FALSE;
}
