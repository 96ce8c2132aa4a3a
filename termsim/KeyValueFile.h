#pragma once
#include <string>
#include <vector>

// "key=value" lines in UTF-8: the simulator's scenario and its state files. Empty
// lines and lines beginning with '#' are skipped; spaces around key and value are
// dropped; the value is everything after the first '='.
struct KeyValue {
    int line = 0;
    std::string key;
    std::string value;
};

// False when the file cannot be read or a line has no '='; error then says why.
bool ReadKeyValueFile(const std::wstring& path, std::vector<KeyValue>& entries, std::string& error);
bool WriteKeyValueFile(const std::wstring& path, const std::vector<KeyValue>& entries);

// Whole files, for the state folder.
bool ReadTextFile(const std::wstring& path, std::string& text);
bool WriteTextFile(const std::wstring& path, const std::string& text);
