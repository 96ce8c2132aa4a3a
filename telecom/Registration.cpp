/*
 * Writes and removes the registry keys through which COM finds the component by its class ID or
 * ProgID. Registration tries the machine's classes first and turns to the user's only when access
 * is denied; another error is reported without a second try. Both public functions reduce registry
 * errors to S_OK or SELFREG_E_CLASS.
 */
#include "Registration.h"

#include "contract/ITelecom.h"
#include "contract/TelecomIds.h"
#include "util/Handle.h"

#include <objbase.h>

namespace {

const wchar_t kDescription[] = L"Telecom link component";

std::wstring ClsidText()
{
    // A GUID in braces takes 38 characters and a terminating null, so 40 are enough.
    wchar_t text[40] = {};
    ::StringFromGUID2(CLSID_TelecomX2, text, ARRAYSIZE(text));
    return text;
}

LSTATUS SetValue(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value)
{
    util::CRegistryKey key;
    // Creates the key along with missing parents, or opens the one that exists, so registering
    // again overwrites the old values.
    LSTATUS status = ::RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                       nullptr, key.Receive(), nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    // The size is in bytes and has to include the terminating null of a REG_SZ value.
    return ::RegSetValueExW(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

LSTATUS WriteEntries(HKEY root, const std::wstring& modulePath)
{
    const std::wstring classKey = L"Software\\Classes\\CLSID\\" + ClsidText();
    const std::wstring progIdKey = std::wstring(L"Software\\Classes\\") + kTelecomProgId;
    const struct {
        std::wstring path;
        // Null stands for the key's default value.
        const wchar_t* name;
        std::wstring value;
    } entries[] = {
        {classKey, nullptr, kDescription},
        {classKey + L"\\InprocServer32", nullptr, modulePath},
        {classKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {classKey + L"\\ProgID", nullptr, kTelecomProgId},
        {progIdKey, nullptr, kDescription},
        {progIdKey + L"\\CLSID", nullptr, ClsidText()},
    };
    for (const auto& entry : entries) {
        const LSTATUS status = SetValue(root, entry.path, entry.name, entry.value);
        if (status != ERROR_SUCCESS)
            return status;
    }
    return ERROR_SUCCESS;
}

bool RemoveEntries(HKEY root)
{
    bool removed = true;
    for (const std::wstring& path : {L"Software\\Classes\\CLSID\\" + ClsidText(),
                                     std::wstring(L"Software\\Classes\\") + kTelecomProgId}) {
        // The deletion runs before the results are joined, so a failure on the first key does not
        // keep the second from being tried.
        const LSTATUS status = ::RegDeleteTreeW(root, path.c_str());
        removed = removed && (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND);
    }
    return removed;
}

}  // namespace

HRESULT RegisterServer(const std::wstring& modulePath)
{
    LSTATUS status = WriteEntries(HKEY_LOCAL_MACHINE, modulePath);
    if (status == ERROR_SUCCESS) {
        // Windows prefers the user's entries: stale ones would hide the machine's.
        return RemoveEntries(HKEY_CURRENT_USER) ? S_OK : SELFREG_E_CLASS;
    }
    if (status == ERROR_ACCESS_DENIED) {
        // The machine's entries may have been written in part before access was denied. What can
        // be removed is removed, and the user's entries alone decide the result.
        RemoveEntries(HKEY_LOCAL_MACHINE);
        status = WriteEntries(HKEY_CURRENT_USER, modulePath);
    }
    return status == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterServer()
{
    // Entries left in either place still point at the file.
    const bool machine = RemoveEntries(HKEY_LOCAL_MACHINE);
    // Runs even when the machine's entries could not be removed.
    const bool user = RemoveEntries(HKEY_CURRENT_USER);
    return machine && user ? S_OK : SELFREG_E_CLASS;
}
