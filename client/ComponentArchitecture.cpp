#include "ComponentArchitecture.h"

#include "util/Handle.h"

#include <windows.h>

#include <string>

namespace {

#ifdef _WIN64
const REGSAM kOwnView = KEY_WOW64_64KEY;
const REGSAM kOtherView = KEY_WOW64_32KEY;
#else
const REGSAM kOwnView = KEY_WOW64_32KEY;
const REGSAM kOtherView = KEY_WOW64_64KEY;
#endif

// The file of the class's in-process server in one view; empty when it has none there.
std::wstring ServerFile(const CLSID& clsid, REGSAM view)
{
    wchar_t clsidText[40] = {};
    ::StringFromGUID2(clsid, clsidText, ARRAYSIZE(clsidText));
    const std::wstring path = std::wstring(L"CLSID\\") + clsidText + L"\\InprocServer32";
    util::CRegistryKey key;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE | view, key.Receive()) != ERROR_SUCCESS)
        return std::wstring();
    wchar_t value[MAX_PATH] = {};
    DWORD size = sizeof(value) - sizeof(wchar_t);
    DWORD type = 0;
    if (::RegQueryValueExW(key.Get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::wstring();
    std::wstring file = value;
    if (type == REG_EXPAND_SZ) {
        wchar_t expanded[MAX_PATH] = {};
        const DWORD length = ::ExpandEnvironmentStringsW(value, expanded, MAX_PATH);
        if (length > 0 && length <= MAX_PATH)
            file = expanded;
    }
    if (file.size() >= 2 && file.front() == L'"' && file.back() == L'"')
        file = file.substr(1, file.size() - 2);
    return file.empty() ? L"?" : file;
}

// 32 or 64 from the file's PE header; 0 when it cannot be read or is of another machine.
int FileBits(const std::wstring& file)
{
    util::CFileHandle handle(::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle)
        return 0;
    IMAGE_DOS_HEADER dos = {};
    DWORD read = 0;
    if (!::ReadFile(handle.Get(), &dos, sizeof(dos), &read, nullptr) || read != sizeof(dos) ||
        dos.e_magic != IMAGE_DOS_SIGNATURE)
        return 0;
    struct {
        DWORD signature;
        IMAGE_FILE_HEADER header;
    } nt = {};
    if (::SetFilePointer(handle.Get(), dos.e_lfanew, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !::ReadFile(handle.Get(), &nt, sizeof(nt), &read, nullptr) || read != sizeof(nt) ||
        nt.signature != IMAGE_NT_SIGNATURE)
        return 0;
    switch (nt.header.Machine) {
    case IMAGE_FILE_MACHINE_I386: return 32;
    case IMAGE_FILE_MACHINE_AMD64: return 64;
    default: return 0;
    }
}

}  // namespace

int ProgramBits()
{
    return static_cast<int>(sizeof(void*) * 8);
}

int OtherArchitectureOnly(const CLSID& clsid)
{
    const int otherBits = ProgramBits() == 64 ? 32 : 64;
    const std::wstring own = ServerFile(clsid, kOwnView);
    if (!own.empty())
        return FileBits(own) == otherBits ? otherBits : 0;
    // On 32-bit Windows both views are the one: the other has nothing more.
    const std::wstring other = ServerFile(clsid, kOtherView);
    if (other.empty())
        return 0;
    // A file of our own architecture there would not load from the other view either;
    // one that cannot be read (a folder the system redirects for us) is taken as registered.
    return FileBits(other) == ProgramBits() ? 0 : otherBits;
}
