#pragma once
#include "TerminalState.h"

#include <string>
#include <vector>

// Tables of the state folder kept one entry a line, in UTF-8 as on the link: the
// directories taken over, the journal, the info table.
std::vector<std::string> ReadStateLines(const CTerminalState& state, const wchar_t* fileName);
bool WriteStateLines(const CTerminalState& state, const wchar_t* fileName, const std::vector<std::string>& lines);

// key=value files of the state folder (filters, selection): one value set, the others kept.
std::string ReadStateValue(const CTerminalState& state, const wchar_t* fileName, const std::string& key);
bool WriteStateValue(const CTerminalState& state, const wchar_t* fileName, const std::string& key,
                     const std::string& value);

// Fields of a record: the text split at every ';', empty fields kept.
std::vector<std::string> SplitFields(const std::string& record);

