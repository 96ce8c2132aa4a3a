/*
 * Writes and removes the registry keys through which COM finds the DLL, under the classes of the
 * machine or of the current user. Registration first looks up who holds the ProgID and then
 * writes, while removal makes the same check before it deletes that key. The helpers take the root
 * key as an argument, so the same code serves both places. Nothing is kept between calls: the
 * registry is the only state.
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
    // A GUID in braces takes 38 characters and the closing zero, so 40 are enough.
    wchar_t text[40] = {};
    ::StringFromGUID2(CLSID_TelecomX2, text, ARRAYSIZE(text));
    return text;
}

std::wstring ProgIdKey()
{
    return std::wstring(L"Software\\Classes\\") + kTelecomProgId;
}

LSTATUS SetValue(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& value)
{
    util::CRegistryKey key;
    LSTATUS status = ::RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                       nullptr, key.Receive(), nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    // The size of a REG_SZ value counts bytes and includes the closing zero: "Apartment", 9
    // characters, is stored as 20 bytes.
    return ::RegSetValueExW(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

LSTATUS WriteEntries(HKEY root, const std::wstring& modulePath)
{
    const std::wstring classKey = L"Software\\Classes\\CLSID\\" + ClsidText();
    const std::wstring progIdKey = ProgIdKey();
    // A null name sets the default value of the key. The list is written in order and stops at the
    // first failure, so a failed call can leave the earlier entries in place.
    const struct {
        std::wstring path;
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

enum class ProgIdHolder { Nobody, Us, AnotherClass };

// Who the ProgID names in one place and view: its CLSID, or, without one, the versioned
// ProgID its CurVer names (always another's: ours has none).
ProgIdHolder HolderIn(HKEY root, REGSAM view)
{
    util::CRegistryKey key;
    if (::RegOpenKeyExW(root, ProgIdKey().c_str(), 0, KEY_READ | view, key.Receive()) != ERROR_SUCCESS)
        return ProgIdHolder::Nobody;
    util::CRegistryKey clsidKey;
    wchar_t clsid[64] = {};
    // One character is held back, so that the zero-filled buffer stays terminated even if the
    // stored value is not: 126 of its 128 bytes can be filled.
    DWORD size = sizeof(clsid) - sizeof(wchar_t);
    DWORD type = 0;
    if (::RegOpenKeyExW(key.Get(), L"CLSID", 0, KEY_QUERY_VALUE | view, clsidKey.Receive()) == ERROR_SUCCESS &&
        ::RegQueryValueExW(clsidKey.Get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(clsid), &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ && clsid[0] != L'\0')
        return _wcsicmp(clsid, ClsidText().c_str()) == 0 ? ProgIdHolder::Us : ProgIdHolder::AnotherClass;
    util::CRegistryKey curVer;
    if (::RegOpenKeyExW(key.Get(), L"CurVer", 0, KEY_READ | view, curVer.Receive()) == ERROR_SUCCESS)
        return ProgIdHolder::AnotherClass;
    return ProgIdHolder::Nobody;
}

// Both views: Windows 7 and later share the ProgIDs between them, Vista kept one per view.
ProgIdHolder HolderIn(HKEY root)
{
    // Another class in either view outweighs ours: Us in the 32-bit view and AnotherClass in the
    // 64-bit one gives AnotherClass, while Us and Nobody gives Us.
    ProgIdHolder holder = ProgIdHolder::Nobody;
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        const ProgIdHolder inView = HolderIn(root, view);
        if (inView != ProgIdHolder::Nobody)
            holder = inView;
        if (holder == ProgIdHolder::AnotherClass)
            break;
    }
    return holder;
}

bool HeldByAnotherClass()
{
    return HolderIn(HKEY_CURRENT_USER) == ProgIdHolder::AnotherClass ||
           HolderIn(HKEY_LOCAL_MACHINE) == ProgIdHolder::AnotherClass;
}

bool DeleteTree(HKEY root, const std::wstring& path)
{
    const LSTATUS status = ::RegDeleteTreeW(root, path.c_str());
    // A key that is already gone counts as removed, so a second run succeeds too.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// Our class always; the ProgID only while no other class holds it there.
bool RemoveEntries(HKEY root)
{
    bool removed = DeleteTree(root, L"Software\\Classes\\CLSID\\" + ClsidText());
    // The delete stands before && so that it runs even when removing the class failed.
    if (HolderIn(root) != ProgIdHolder::AnotherClass)
        removed = DeleteTree(root, ProgIdKey()) && removed;
    return removed;
}

}  // namespace

HRESULT RegisterServer(const std::wstring& modulePath)
{
    if (HeldByAnotherClass())
        return SELFREG_E_CLASS;
    LSTATUS status = WriteEntries(HKEY_LOCAL_MACHINE, modulePath);
    if (status == ERROR_SUCCESS) {
        // Windows prefers the user's entries: stale ones would hide the machine's.
        return RemoveEntries(HKEY_CURRENT_USER) ? S_OK : SELFREG_E_CLASS;
    }
    if (status == ERROR_ACCESS_DENIED) {
        // The failed attempt may have written some keys before access was denied; they go before
        // the user's are written.
        RemoveEntries(HKEY_LOCAL_MACHINE);
        status = WriteEntries(HKEY_CURRENT_USER, modulePath);
    }
    return status == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterServer()
{
    // Entries left in either place still point at the file.
    const bool machine = RemoveEntries(HKEY_LOCAL_MACHINE);
    // Both removals run before their results are joined, so a failure at the machine does not
    // spare the user's entries.
    const bool user = RemoveEntries(HKEY_CURRENT_USER);
    return machine && user ? S_OK : SELFREG_E_CLASS;
}
