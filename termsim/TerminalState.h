#pragma once
#include "Scenario.h"

#include <string>

// Everything the terminal holds lives in files of its state folder, so that a test
// or a person can look at it:
//   identity.txt  program, version, hardware, terminal, device (key=value)
class CTerminalState {
public:
    // Creates the folder when needed, reads identity.txt over the built-in identity,
    // applies the scenario's identity keys and writes the result back.
    bool Open(const std::wstring& folder, const Identity& overrides, std::string& error);

    const std::string& IdentityValue(const std::string& key) const;
    std::wstring PathOf(const std::wstring& fileName) const { return m_folder + L"\\" + fileName; }

private:
    std::wstring m_folder;
    Identity m_identity;
};
