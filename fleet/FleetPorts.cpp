/*
 * Converts between a list of ports and its one-line setting text.
 */
#include "FleetPorts.h"

#include <algorithm>

std::vector<std::wstring> ParseFleetPorts(const std::wstring& setting)
{
    std::vector<std::wstring> ports;
    size_t start = 0;
    while (start <= setting.size()) {
        // The last piece ends at the text's end, which puts start past it and ends the loop. "
        // COM3 ;;COM5" gives "COM3" and "COM5"; a piece of spaces is dropped too.
        const size_t end = std::min(setting.find(L';', start), setting.size());
        std::wstring port = setting.substr(start, end - start);
        const size_t first = port.find_first_not_of(L' ');
        const size_t last = port.find_last_not_of(L' ');
        if (first != std::wstring::npos)
            ports.push_back(port.substr(first, last - first + 1));
        start = end + 1;
    }
    return ports;
}

std::wstring JoinFleetPorts(const std::vector<std::wstring>& ports)
{
    std::wstring setting;
    for (const std::wstring& port : ports)
        setting += (setting.empty() ? L"" : L";") + port;
    return setting;
}
