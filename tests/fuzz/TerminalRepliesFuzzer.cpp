// What the exchanges read out of the terminal's replies: refusal codes, the readiness
// status, the journal count, and text made safe for a file.
#include "exchange/TerminalReplies.h"
#include "tests/fuzz/FuzzText.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool AllDigits(const std::wstring& text)
{
    // Empty text counts as no number; without this line the loop would find no wrong character and
    // answer true.
    if (text.empty())
        return false;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return false;
    }
    return true;
}

// The digits' value, saturated far above INT_MAX.
long long ValueOf(const std::wstring& digits)
{
    long long value = 0;
    // Up to LLONG_MAX / 20, ten times the value plus a digit is about half of LLONG_MAX and cannot
    // overflow; past that limit further digits are ignored.
    for (const wchar_t c : digits)
        value = value > LLONG_MAX / 20 ? value : value * 10 + (c - L'0');
    return value;
}

bool IsControl(wchar_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::wstring text = WideText(data, size);

    int value = -1;
    bool tooLarge = false;
    const bool number = ReadDecimalNumber(text, value, tooLarge);
    Check(number == AllDigits(text));
    if (number) {
        // 2147483647 is the largest number taken as it is; 2147483648 is still a number, but sets
        // tooLarge and gives INT_MAX.
        Check(tooLarge == (ValueOf(text) > INT_MAX));
        Check(tooLarge ? value == INT_MAX : value == ValueOf(text));
    }

    int count = -1;
    if (ReadLineCount(text, count))
        Check(number && !tooLarge && count == value && count >= 0);
    else
        Check(!number || tooLarge);

    constexpr int kBase = 200;
    const Refusal refusal = ReadRefusal(text, kBase);
    if (!refusal.malformed) {
        // The upper bound leaves room for the base: 2147483447 + 200 is exactly INT_MAX.
        Check(refusal.code >= 0 && refusal.code <= INT_MAX - kBase);
        Check(refusal.text.find_first_of(L";\r\n") == std::wstring::npos);
    }

    std::wstring readinessText;
    const bool ready = ReadReadiness(text, readinessText);
    // Without a semicolon find gives npos, so the whole text is the status.
    const std::wstring status = text.substr(0, text.find(L';'));
    // The status is compared by value: 1 and 001 mean ready, 10 and an empty status do not.
    Check(ready == (AllDigits(status) && ValueOf(status) == 1));
    Check(readinessText.find(L';') == std::wstring::npos);

    const std::wstring safe = FileSafeText(text);
    // Characters are replaced one for one; equal sizes also keep safe[i] within range in the loop.
    Check(safe.size() == text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        Check(IsControl(text[i]) ? safe[i] == L' ' : safe[i] == text[i]);
    return 0;
}
