#include "StateLines.h"

#include "KeyValueFile.h"

std::vector<std::string> ReadStateLines(const CTerminalState& state, const wchar_t* fileName)
{
    std::vector<std::string> lines;
    std::string text;
    if (!ReadTextFile(state.PathOf(fileName), text))
        return lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::size_t length = end > start && text[end - 1] == '\r' ? end - start - 1 : end - start;
        lines.emplace_back(text, start, length);
        start = end + 1;
    }
    return lines;
}

bool WriteStateLines(const CTerminalState& state, const wchar_t* fileName, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + '\n';
    return WriteTextFile(state.PathOf(fileName), text);
}

// The first entry with the key counts. A missing file, a missing key and an empty value all give
// an empty string.
std::string ReadStateValue(const CTerminalState& state, const wchar_t* fileName, const std::string& key)
{
    std::vector<KeyValue> entries;
    std::string error;
    if (!ReadKeyValueFile(state.PathOf(fileName), entries, error))
        return std::string();
    for (const KeyValue& entry : entries) {
        if (entry.key == key)
            return entry.value;
    }
    return std::string();
}

bool WriteStateValue(const CTerminalState& state, const wchar_t* fileName, const std::string& key,
                     const std::string& value)
{
    std::vector<KeyValue> entries;
    std::string error;
    // The result is not checked, so a file that does not exist yet does not stop the write.
    ReadKeyValueFile(state.PathOf(fileName), entries, error);
    bool replaced = false;
    // Goes through all entries, so duplicates of the key get the same new value.
    for (KeyValue& entry : entries) {
        if (entry.key == key) {
            entry.value = value;
            replaced = true;
        }
    }
    if (!replaced)
        entries.push_back({0, key, value});
    return WriteKeyValueFile(state.PathOf(fileName), entries);
}

std::vector<std::string> SplitFields(const std::string& record)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t end = record.find(';'); end != std::string::npos; end = record.find(';', start)) {
        fields.push_back(record.substr(start, end - start));
        start = end + 1;
    }
    // The text after the last ';' is a field even when empty: "a;;b;" gives "a", "", "b", "", and
    // an empty record gives one empty field.
    fields.push_back(record.substr(start));
    return fields;
}
