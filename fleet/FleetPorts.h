#pragma once
#include <string>
#include <vector>

// The ports the operator added by hand, as the "fleet_ports" setting keeps them: one
// text, the ports separated by ';' (no port text holds one), empty entries skipped.
std::vector<std::wstring> ParseFleetPorts(const std::wstring& setting);
std::wstring JoinFleetPorts(const std::vector<std::wstring>& ports);
