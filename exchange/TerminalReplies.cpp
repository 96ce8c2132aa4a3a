/*
 * Picks refusals, readiness and line counts out of the terminal's replies. Their numeric fields
 * all go through ReadDecimalNumber, so one strict digit rule decides for them alike. The readers
 * return text as it came; FileSafeText is a separate step for text on its way to a file.
 */
#include "exchange/TerminalReplies.h"

#include <climits>
#include <vector>

namespace {

// Empty fields vanish with the separators, so "7;;12" gives {"7", "12"} and later tokens move up.
std::vector<std::wstring> RefusalTokens(const std::wstring& reply)
{
    std::vector<std::wstring> tokens;
    const wchar_t* separators = L";\r\n";
    for (size_t start = reply.find_first_not_of(separators); start != std::wstring::npos;) {
        const size_t end = reply.find_first_of(separators, start);
        tokens.push_back(reply.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        start = end == std::wstring::npos ? end : reply.find_first_not_of(separators, end);
    }
    return tokens;
}

bool IsControlCharacter(wchar_t character)
{
    return character < 0x20 || (character >= 0x7F && character <= 0x9F);
}

}  // namespace

bool ReadDecimalNumber(const std::wstring& text, int& value, bool& tooLarge)
{
    if (text.empty())
        return false;
    long long number = 0;
    tooLarge = false;
    for (const wchar_t character : text) {
        if (character < L'0' || character > L'9')
            return false;
        // After an overflow the loop goes on only to check the remaining characters:
        // "99999999999x" is still refused. Ending the sum at the first value above INT_MAX also
        // keeps it far inside long long.
        if (!tooLarge) {
            number = number * 10 + (character - L'0');
            tooLarge = number > INT_MAX;
        }
    }
    value = tooLarge ? INT_MAX : static_cast<int>(number);
    return true;
}

Refusal ReadRefusal(const std::wstring& reply, int refusalBase)
{
    Refusal refusal;
    const std::vector<std::wstring> tokens = RefusalTokens(reply);
    int code = 0;
    bool tooLarge = false;
    if (tokens.size() < 2 || !ReadDecimalNumber(tokens[1], code, tooLarge))
        return refusal;
    refusal.malformed = false;
    // Keeps refusalBase + code within int: with a base of 1000, a code of INT_MAX becomes
    // 2147482647. The base must not be negative, or the subtraction itself overflows.
    refusal.code = code < INT_MAX - refusalBase ? code : INT_MAX - refusalBase;
    refusal.text = tokens.size() > 2 ? tokens[2] : std::wstring();
    return refusal;
}

bool ReadReadiness(const std::wstring& reply, std::wstring& text)
{
    const size_t first = reply.find(L';');
    const size_t second = first == std::wstring::npos ? first : reply.find(L';', first + 1);
    // In "1;OK;x" the separators are at 1 and 4, so the text is the 4 - 1 - 1 = 2 characters "OK".
    // It is filled in for a terminal that is not ready too.
    text = first == std::wstring::npos
               ? std::wstring()
               : reply.substr(first + 1, second == std::wstring::npos ? std::wstring::npos : second - first - 1);
    int status = 0;
    bool tooLarge = false;
    return ReadDecimalNumber(reply.substr(0, first), status, tooLarge) && status == 1;
}

bool ReadLineCount(const std::wstring& reply, int& count)
{
    bool tooLarge = false;
    // A number that is too large leaves INT_MAX in count, so count has a meaning only with a true
    // result.
    return ReadDecimalNumber(reply, count, tooLarge) && !tooLarge;
}

std::wstring FileSafeText(std::wstring text)
{
    for (wchar_t& character : text) {
        if (IsControlCharacter(character))
            character = L' ';
    }
    return text;
}
