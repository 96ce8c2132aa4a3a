/*
 * Reads and writes whole files as bytes and builds the key=value format on top of that. Parsing
 * stops at the first line without '=', and entries then holds the lines before it.
 */
#include "KeyValueFile.h"

#include "util/Handle.h"

#include <cstdio>

namespace {

std::string Trim(const std::string& text)
{
    // Files are read in binary mode, so '\r' is trimmed here to accept CRLF line ends.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

bool ReadTextFile(const std::wstring& path, std::string& text)
{
    const util::CStdFile file(_wfopen(path.c_str(), L"rb"));
    if (!file)
        return false;
    text.clear();
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof(buffer), file.Get())) > 0;)
        text.append(buffer, count);
    // fread returns 0 both at the end and on an error; ferror tells them apart.
    return !std::ferror(file.Get());
}

bool WriteTextFile(const std::wstring& path, const std::string& text)
{
    util::CStdFile file(_wfopen(path.c_str(), L"wb"));
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file.Get()) == text.size();
    // Buffered bytes may reach the disk only in fclose, so its result counts too. It comes first
    // in the condition so that the file is closed even after a short write, and Release keeps the
    // holder from closing it again.
    return std::fclose(file.Release()) == 0 && written;
}

bool ReadKeyValueFile(const std::wstring& path, std::vector<KeyValue>& entries, std::string& error)
{
    std::string text;
    if (!ReadTextFile(path, text)) {
        error = "cannot read the file";
        return false;
    }
    // Drops a UTF-8 byte order mark, which would otherwise become part of the first key.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    entries.clear();
    int number = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        // Skipped lines are counted too, so the number matches the line in the file.
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            error = "line " + std::to_string(number) + ": no '=' in \"" + line + "\"";
            return false;
        }
        // "a = b=c" gives the key "a" and the value "b=c".
        entries.push_back({number, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))});
    }
    return true;
}

bool WriteKeyValueFile(const std::wstring& path, const std::vector<KeyValue>& entries)
{
    std::string text;
    for (const KeyValue& entry : entries)
        text += entry.key + '=' + entry.value + '\n';
    return WriteTextFile(path, text);
}
