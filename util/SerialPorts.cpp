#include "SerialPorts.h"

#include <windows.h>

#include <algorithm>

namespace {

const wchar_t kSerialCommKey[] = L"hardware\\devicemap\\serialcomm";
const DWORD kPortNameChars = 256;
const DWORD kValueNameChars = 16384;  // the longest value name the registry allows, with its end

class CRegistryKey {
public:
    CRegistryKey(HKEY parent, const wchar_t* subKey)
    {
        if (::RegOpenKeyExW(parent, subKey, 0, KEY_READ, &m_key) != ERROR_SUCCESS)
            m_key = nullptr;
    }
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;
    ~CRegistryKey()
    {
        if (m_key)
            ::RegCloseKey(m_key);
    }

    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

}  // namespace

std::vector<std::wstring> GetSerialPorts()
{
    std::vector<std::wstring> ports;
    const CRegistryKey key(HKEY_LOCAL_MACHINE, kSerialCommKey);
    if (!key.Get())
        return ports;

    std::wstring name(kValueNameChars, L'\0');
    for (DWORD index = 0;; ++index) {
        wchar_t data[kPortNameChars] = {};
        DWORD nameLength = kValueNameChars;
        DWORD dataSize = sizeof(data);
        DWORD type = 0;
        const LONG result = ::RegEnumValueW(key.Get(), index, &name[0], &nameLength, nullptr, &type,
                                            reinterpret_cast<BYTE*>(data), &dataSize);
        if (result == ERROR_MORE_DATA)
            continue;
        if (result != ERROR_SUCCESS)
            break;
        if (type == REG_SZ)
            ports.emplace_back(data, wcsnlen(data, dataSize / sizeof(wchar_t)));  // the data may lack its end
    }
    SortSerialPorts(ports);
    return ports;
}

void SortSerialPorts(std::vector<std::wstring>& ports)
{
    std::sort(ports.begin(), ports.end(), [](const std::wstring& a, const std::wstring& b) {
        if (a.size() != b.size())
            return a.size() < b.size();
        return a < b;
    });
}
