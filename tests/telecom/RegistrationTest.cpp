// DllRegisterServer and DllUnregisterServer of telecom.dll, with the machine's and the
// user's registry redirected to scratch keys of this process.
#include "contract/ITelecom.h"
#include "contract/TelecomIds.h"

#include "Programs.h"

#include <olectl.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Relative to HKEY_CURRENT_USER. The process id keeps test processes that run at the same time out
// of each other's keys, and TearDown deletes the whole tree.
const std::wstring kScratch = L"Software\\DravlinkTests\\registration-" + std::to_wstring(::GetCurrentProcessId());

// Builds the class key's path without a hive, so that it serves m_machine and m_user alike. The
// GUID text takes 38 characters with its braces, plus the terminator, so 40 is enough.
std::wstring ClsidKey()
{
    wchar_t text[40] = {};
    ::StringFromGUID2(CLSID_TelecomX2, text, ARRAYSIZE(text));
    return std::wstring(L"Software\\Classes\\CLSID\\") + text;
}

// Any failure to open counts as absent, a refused access as well as a missing key.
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
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
        return nullptr;
    ::RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
    // Deleting the key leaves the handle open, so the caller still has to close it. For
    // m_refusing, TearDown does that.
    return key;
}

// The default value of a key; empty when the key or the value is not there.
std::wstring DefaultValue(HKEY root, const std::wstring& path)
{
    wchar_t value[512] = {};
    // Leaves room for 510 characters and their terminator. A longer value makes the read fail and
    // comes back empty, just like a missing one.
    DWORD size = sizeof(value) - sizeof(wchar_t);
    if (::RegGetValueW(root, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return std::wstring();
    return value;
}

// Creates the missing keys of the path as it writes. The size is in bytes and counts the
// terminator: a 38-character CLSID takes 39 * 2 = 78 bytes. A failed assertion leaves this helper,
// not the test that called it.
void SetDefaultValue(HKEY root, const std::wstring& path, const std::wstring& value)
{
    ASSERT_EQ(::RegSetKeyValueW(root, path.c_str(), nullptr, REG_SZ, value.c_str(),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

// Points HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER at two scratch keys while a test runs. The
// redirection covers the whole process, so the DLL's registry calls follow it, while the tests
// inspect the results through m_machine and m_user.
class Registration : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both scratch keys have to be made before the redirection: afterwards HKEY_CURRENT_USER
        // would mean m_user itself.
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, (kScratch + L"\\machine").c_str(), 0, nullptr, 0,
                                    KEY_ALL_ACCESS, nullptr, &m_machine, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, (kScratch + L"\\user").c_str(), 0, nullptr, 0,
                                    KEY_ALL_ACCESS, nullptr, &m_user, nullptr),
                  ERROR_SUCCESS);
        m_module = ::LoadLibraryW((testing_support::ProgramFolder() + L"telecom.dll").c_str());
        ASSERT_TRUE(m_module);
        // The calling convention is part of the type: on 32-bit x86 a call through a pointer of
        // another convention would unbalance the stack.
        registerServer = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
            reinterpret_cast<void (*)()>(::GetProcAddress(m_module, "DllRegisterServer")));
        unregisterServer = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
            reinterpret_cast<void (*)()>(::GetProcAddress(m_module, "DllUnregisterServer")));
        ASSERT_TRUE(registerServer && unregisterServer);
        ASSERT_EQ(::RegOverridePredefKey(HKEY_LOCAL_MACHINE, m_machine), ERROR_SUCCESS);
        ASSERT_EQ(::RegOverridePredefKey(HKEY_CURRENT_USER, m_user), ERROR_SUCCESS);
    }

    // Runs even when SetUp stopped at an assertion. The redirection is lifted first, because the
    // delete below needs the real HKEY_CURRENT_USER to find kScratch.
    void TearDown() override
    {
        ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        // Handles stay null when SetUp failed early, and m_refusing does in tests that do not set
        // it.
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
    HKEY m_refusing = nullptr;

private:
    HMODULE m_module = nullptr;
};

TEST_F(Registration, MachineWideRegistrationRemovesStaleUserEntriesAndUnregisteringRemovesAll)
{
    HKEY stale = nullptr;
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

// Registers normally, then swaps the machine's key for one that refuses changes, so the removal
// fails while the entries written before are still there to be checked.
TEST_F(Registration, MachineEntriesThatCannotBeRemovedFailUnregistering)
{
    ASSERT_EQ(registerServer(), S_OK);
    // HKEY_CURRENT_USER is already redirected here, so this path is created below m_user and its
    // parents go with the scratch tree.
    m_refusing = DeletedKey(kScratch + L"\\gone");
    ASSERT_TRUE(m_refusing);
    ASSERT_EQ(::RegOverridePredefKey(HKEY_LOCAL_MACHINE, m_refusing), ERROR_SUCCESS);

    EXPECT_EQ(unregisterServer(), SELFREG_E_CLASS);
    // Looks through m_machine, since HKEY_LOCAL_MACHINE now leads to the deleted key.
    EXPECT_TRUE(KeyExists(m_machine, ClsidKey() + L"\\InprocServer32"));
}

// The terminal vendor's component: another class that holds the ProgID, by its CLSID or
// through a versioned ProgID, for the user or for the machine.
struct VendorCase {
    const char* name;
    bool forTheMachine;
    // When false, the ProgID's CLSID key names the vendor's class. When true, its CurVer names the
    // ProgID with ".2" added, and the CLSID key of that one names the class.
    bool throughCurVer;
};

class VendorComponent : public Registration, public ::testing::WithParamInterface<VendorCase> {
protected:
    static constexpr const wchar_t* kVendorClsid = L"{0B5C1E4A-7D7B-4C52-9E2D-3A1F6B8C9D01}";
    static constexpr const wchar_t* kVendorServer = L"C:\\Vendor\\TelecomX2.dll";

    HKEY Place() const { return GetParam().forTheMachine ? m_machine : m_user; }
    std::wstring ProgIdKey() const { return std::wstring(L"Software\\Classes\\") + kTelecomProgId; }
    std::wstring VersionedKey() const { return ProgIdKey() + L".2"; }
    std::wstring VendorClassKey() const { return std::wstring(L"Software\\Classes\\CLSID\\") + kVendorClsid; }

    void RegisterVendor()
    {
        SetDefaultValue(Place(), VendorClassKey() + L"\\InprocServer32", kVendorServer);
        if (GetParam().throughCurVer) {
            SetDefaultValue(Place(), ProgIdKey() + L"\\CurVer", std::wstring(kTelecomProgId) + L".2");
            SetDefaultValue(Place(), VersionedKey() + L"\\CLSID", kVendorClsid);
        } else {
            SetDefaultValue(Place(), ProgIdKey() + L"\\CLSID", kVendorClsid);
        }
    }

    void ExpectVendorWhole() const
    {
        EXPECT_EQ(DefaultValue(Place(), VendorClassKey() + L"\\InprocServer32"), kVendorServer);
        if (GetParam().throughCurVer) {
            EXPECT_EQ(DefaultValue(Place(), ProgIdKey() + L"\\CurVer"), std::wstring(kTelecomProgId) + L".2");
            EXPECT_EQ(DefaultValue(Place(), VersionedKey() + L"\\CLSID"), kVendorClsid);
            // The vendor wrote no CLSID beside CurVer, so one found here would come from our
            // registration, even with the vendor's own values intact.
            EXPECT_FALSE(KeyExists(Place(), ProgIdKey() + L"\\CLSID"));
        } else {
            EXPECT_EQ(DefaultValue(Place(), ProgIdKey() + L"\\CLSID"), kVendorClsid);
        }
    }
};

// Checks a refused registration first, then plants our class in both places and unregisters. The
// vendor's entries must survive both steps.
TEST_P(VendorComponent, RegisteringFailsAndWritesNothingUnregisteringRemovesOnlyOurClass)
{
    RegisterVendor();

    EXPECT_EQ(registerServer(), SELFREG_E_CLASS);
    ExpectVendorWhole();
    EXPECT_FALSE(KeyExists(m_machine, ClsidKey()));
    EXPECT_FALSE(KeyExists(m_user, ClsidKey()));

    // Our class left behind from earlier, in both places.
    SetDefaultValue(m_machine, ClsidKey() + L"\\InprocServer32", L"C:\\Old\\telecom.dll");
    SetDefaultValue(m_user, ClsidKey() + L"\\InprocServer32", L"C:\\Old\\telecom.dll");
    // Keeping the ProgID that belongs to the vendor does not count as a failure.
    EXPECT_EQ(unregisterServer(), S_OK);
    ExpectVendorWhole();
    EXPECT_FALSE(KeyExists(m_machine, ClsidKey()));
    EXPECT_FALSE(KeyExists(m_user, ClsidKey()));
}

// The strings end the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Places, VendorComponent,
                         ::testing::Values(VendorCase{"UserClsid", false, false}, VendorCase{"UserCurVer", false, true},
                                           VendorCase{"MachineClsid", true, false},
                                           VendorCase{"MachineCurVer", true, true}),
                         [](const ::testing::TestParamInfo<VendorCase>& info) { return std::string(info.param.name); });

// Our own ProgID in the user's classes goes when the machine's registration takes over.
TEST_F(Registration, OurProgIdForTheUserIsReplacedByTheMachinesRegistration)
{
    // What follows the last backslash of the class key is the CLSID in its braces, the form in
    // which the value is stored.
    SetDefaultValue(m_user, std::wstring(L"Software\\Classes\\") + kTelecomProgId + L"\\CLSID",
                    ClsidKey().substr(ClsidKey().rfind(L'\\') + 1));

    EXPECT_EQ(registerServer(), S_OK);
    EXPECT_FALSE(KeyExists(m_user, std::wstring(L"Software\\Classes\\") + kTelecomProgId));
    EXPECT_EQ(DefaultValue(m_machine, std::wstring(L"Software\\Classes\\") + kTelecomProgId + L"\\CLSID"),
              ClsidKey().substr(ClsidKey().rfind(L'\\') + 1));
}

}  // namespace
