/*
 * Builds the terminal's identity in layers and keeps the result in a file of the state folder.
 * Open starts from built-in values, lays the file's entries over them, then the caller's
 * overrides, and writes the merged values back. An override of a listed key therefore lasts: the
 * next Open on the same folder reads it even when no override is given.
 */
#include "TerminalState.h"

#include "KeyValueFile.h"

#include <filesystem>
#include <system_error>

namespace {

const wchar_t kIdentityFile[] = L"identity.txt";

// The order of the keys in identity.txt.
const char* const kIdentityKeys[] = {"program", "version", "hardware", "terminal", "device"};

Identity BuiltInIdentity()
{
    return {{"program", "Pelvor"}, {"version", "4.3.5.0"}, {"hardware", "WCE"},
            {"terminal", "T-100"}, {"device", "00000001"}};
}

}  // namespace

bool CTerminalState::Open(const std::wstring& folder, const Identity& overrides, std::string& error)
{
    std::error_code failure;
    std::filesystem::create_directories(std::filesystem::path(folder), failure);
    if (!std::filesystem::is_directory(std::filesystem::path(folder))) {
        error = "cannot create the state folder";
        return false;
    }
    m_folder = folder;
    m_identity = BuiltInIdentity();

    const std::wstring identityPath = PathOf(kIdentityFile);
    if (std::filesystem::exists(std::filesystem::path(identityPath))) {
        std::vector<KeyValue> entries;
        if (!ReadKeyValueFile(identityPath, entries, error)) {
            error = "identity.txt: " + error;
            return false;
        }
        for (const KeyValue& entry : entries) {
            // The map already holds the built-in keys, so a misspelt key in the file stops Open
            // instead of passing unnoticed.
            if (!m_identity.count(entry.key)) {
                error = "identity.txt line " + std::to_string(entry.line) + ": unknown key \"" + entry.key + "\"";
                return false;
            }
            m_identity[entry.key] = entry.value;
        }
    }
    for (const auto& [key, value] : overrides)
        m_identity[key] = value;

    std::vector<KeyValue> entries;
    // An override whose key is not in this list stays in memory and is not written.
    for (const char* key : kIdentityKeys)
        entries.push_back({0, key, m_identity[key]});
    if (!WriteKeyValueFile(identityPath, entries)) {
        error = "cannot write identity.txt";
        return false;
    }
    return true;
}

const std::string& CTerminalState::IdentityValue(const std::string& key) const
{
    // Static, so that the reference returned for an unknown key stays valid.
    static const std::string none;
    const auto found = m_identity.find(key);
    return found == m_identity.end() ? none : found->second;
}
