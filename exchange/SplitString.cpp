/*
 * Cuts a text into pieces at a separator, replacing whatever the list held.
 */
#include "SplitString.h"

void SplitString(const std::wstring& text, wchar_t separator, std::vector<std::wstring>& list)
{
    list.clear();
    if (text.find(separator) == std::wstring::npos) {
        if (!text.empty())
            list.push_back(text);
        return;
    }
    std::wstring::size_type start = 0;
    for (auto end = text.find(separator); end != std::wstring::npos; end = text.find(separator, start)) {
        list.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // With ';' as separator, "a;b;" gives "a", "b" and this last, empty piece.
    list.push_back(text.substr(start));
}
