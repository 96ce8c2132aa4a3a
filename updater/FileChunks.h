#pragma once
#include <string>
#include <vector>

namespace updater {

// Bytes per data string; each becomes two hex digits.
const size_t kChunkBytes = 100;

// The bytes as uppercase hex texts of at most kChunkBytes bytes each, high half of
// each byte first; no bytes give no chunks.
std::vector<std::wstring> HexChunks(const std::string& bytes);

// True when the path names an existing file (not a folder).
bool FileExists(const std::wstring& path);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::wstring& path, std::string& bytes);

}  // namespace updater
