#pragma once
#include <string>

// "journal_<device id>.txt" with every character that a file name cannot hold or that
// would lead into another folder (path separators, ':', wildcards, quotes, control
// characters) replaced by '_'; an empty id gives "journal_.txt".
std::wstring JournalFileName(const std::wstring& deviceId);
