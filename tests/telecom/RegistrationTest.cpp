// DllRegisterServer and DllUnregisterServer of telecom.dll, with the machine's and the
// user's registry redirected to scratch keys of this process.
#include "contract/ITelecom.h"
#include "contract/TelecomIds.h"

#include "Programs.h"

#include <olectl.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The process id keeps test programs running at the same time out of each other's keys.
const std::wstring kScratch = L"Software\\DravlinkTests\\registration-" + std::to_wstring(::GetCurrentProcessId());

std::wstring ClsidKey()
{
    // A GUID in braces takes 38 characters and a terminating null, so 40 are enough.
    wchar_t text[40] = {};
    ::StringFromGUID2(CLSID_TelecomX2, text, ARRAYSIZE(text));
    return std::wstring(L"Software\\Classes\\CLSID\\") + text;
}

bool KeyExists(HKEY root, const std::wstring& path)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

// A handle to a key that has been deleted: every change through it fails, as in a
// machine registry that refuses them.
HKEY DeletedKey(const std::wstring& path)
{
    // The handle stays open after the deletion, which is what makes it usable as a refusing root;
    // the caller closes it. Null means the key could not be created.
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
        return nullptr;
    ::RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
    return key;
}

// Gives each test empty machine and user roots and the two entry points of a freshly loaded
// telecom.dll. The overrides hold for the whole process, so they also redirect what the DLL does
// in it.
class Registration : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both scratch keys must be opened before the overrides below; afterwards
        // HKEY_CURRENT_USER would already mean m_user.
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, (kScratch + L"\\machine").c_str(), 0, nullptr, 0,
                                    KEY_ALL_ACCESS, nullptr, &m_machine, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, (kScratch + L"\\user").c_str(), 0, nullptr, 0,
                                    KEY_ALL_ACCESS, nullptr, &m_user, nullptr),
                  ERROR_SUCCESS);
        m_module = ::LoadLibraryW((testing_support::ProgramFolder() + L"telecom.dll").c_str());
        ASSERT_TRUE(m_module);
        registerServer = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
            reinterpret_cast<void (*)()>(::GetProcAddress(m_module, "DllRegisterServer")));
        unregisterServer = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
            reinterpret_cast<void (*)()>(::GetProcAddress(m_module, "DllUnregisterServer")));
        ASSERT_TRUE(registerServer && unregisterServer);
        ASSERT_EQ(::RegOverridePredefKey(HKEY_LOCAL_MACHINE, m_machine), ERROR_SUCCESS);
        ASSERT_EQ(::RegOverridePredefKey(HKEY_CURRENT_USER, m_user), ERROR_SUCCESS);
    }

    void TearDown() override
    {
        ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        // The overrides are undone first, so that the tree deleted below is looked up in the real
        // user registry. Handles may still be null when SetUp stopped early or a test never set
        // m_refusing.
        for (HKEY key : {m_machine, m_user, m_refusing}) {
            if (key)
                ::RegCloseKey(key);
        }
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kScratch.c_str());
        if (m_module)
            ::FreeLibrary(m_module);
    }

    HRESULT(STDAPICALLTYPE* registerServer)() = nullptr;
    HRESULT(STDAPICALLTYPE* unregisterServer)() = nullptr;
    HKEY m_machine = nullptr;
    HKEY m_user = nullptr;
    // Set only by the test that needs a refusing machine registry; TearDown closes it.
    HKEY m_refusing = nullptr;

private:
    HMODULE m_module = nullptr;
};

// A per-user class entry takes precedence over the machine's, so one left behind would hide the
// new registration.
TEST_F(Registration, MachineWideRegistrationRemovesStaleUserEntriesAndUnregisteringRemovesAll)
{
    HKEY stale = nullptr;
    // Seeds the leftover entry through m_user, the key that the DLL sees as HKEY_CURRENT_USER.
    ASSERT_EQ(::RegCreateKeyExW(m_user, (ClsidKey() + L"\\InprocServer32").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &stale, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(stale);

    EXPECT_EQ(registerServer(), S_OK);
    EXPECT_TRUE(KeyExists(m_machine, ClsidKey() + L"\\InprocServer32"));
    EXPECT_TRUE(KeyExists(m_machine, std::wstring(L"Software\\Classes\\") + kTelecomProgId));
    EXPECT_FALSE(KeyExists(m_user, ClsidKey())) << "the user's stale entries would be preferred";

    EXPECT_EQ(unregisterServer(), S_OK);
    EXPECT_FALSE(KeyExists(m_machine, ClsidKey()));
    EXPECT_FALSE(KeyExists(m_machine, std::wstring(L"Software\\Classes\\") + kTelecomProgId));
    EXPECT_EQ(unregisterServer(), S_OK) << "nothing left to remove is no failure";
}

TEST_F(Registration, MachineEntriesThatCannotBeRemovedFailUnregistering)
{
    ASSERT_EQ(registerServer(), S_OK);
    // HKEY_CURRENT_USER is overridden by now, so this path is created below m_user and goes away
    // with the scratch tree.
    m_refusing = DeletedKey(kScratch + L"\\gone");
    ASSERT_TRUE(m_refusing);
    // Replaces the first override only after registering, so the entries exist in m_machine while
    // unregistering meets the deleted key.
    ASSERT_EQ(::RegOverridePredefKey(HKEY_LOCAL_MACHINE, m_refusing), ERROR_SUCCESS);

    EXPECT_EQ(unregisterServer(), SELFREG_E_CLASS);
    // m_machine still reaches the entries made above, whatever HKEY_LOCAL_MACHINE now stands for.
    EXPECT_TRUE(KeyExists(m_machine, ClsidKey() + L"\\InprocServer32"));
}

}  // namespace
