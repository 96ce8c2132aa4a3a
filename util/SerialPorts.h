#pragma once
#include <string>
#include <vector>

// The computer's serial port names from the registry, sorted; empty without the key.
std::vector<std::wstring> GetSerialPorts();

// Shorter names first, names of equal length by character code: COM2 before COM10.
void SortSerialPorts(std::vector<std::wstring>& ports);
