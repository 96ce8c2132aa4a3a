/*
 * Collects port names from the values of one registry key, taking each name from the value's data,
 * and sorts them before returning.
 */
#include "SerialPorts.h"

#include "util/Handle.h"

#include <windows.h>

#include <algorithm>

namespace {

const wchar_t kSerialCommKey[] = L"hardware\\devicemap\\serialcomm";
const DWORD kPortNameChars = 256;
const DWORD kValueNameChars = 16384;  // the longest value name the registry allows, with its end

}  // namespace

std::vector<std::wstring> GetSerialPorts()
{
    std::vector<std::wstring> ports;
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSerialCommKey, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return ports;
    const util::CRegistryKey key(opened);

    std::wstring name(kValueNameChars, L'\0');
    for (DWORD index = 0;; ++index) {
        wchar_t data[kPortNameChars] = {};
        // Both sizes go in as capacities and come back as actual lengths, so they must be set
        // again for each value.
        DWORD nameLength = kValueNameChars;
        DWORD dataSize = sizeof(data);
        DWORD type = 0;
        const LONG result = ::RegEnumValueW(key.Get(), index, &name[0], &nameLength, nullptr, &type,
                                            reinterpret_cast<BYTE*>(data), &dataSize);
        // An entry too large for the buffers is skipped; the loop still moves on to the next
        // index.
        if (result == ERROR_MORE_DATA)
            continue;
        // Running out of values ends the loop here, as does another error; the names found so far
        // are kept.
        if (result != ERROR_SUCCESS)
            break;
        // dataSize is in bytes: "COM3" with its end takes 10, so at most 5 characters are looked
        // at and 4 kept.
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
