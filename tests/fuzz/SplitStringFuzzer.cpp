// Terminal replies split at ';': the pieces joined again give the text back.
#include "exchange/SplitString.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte supplies the separator, so an empty input has nothing to test.
    if (size == 0)
        return 0;
    const wchar_t separator = static_cast<wchar_t>(data[0]);
    std::wstring text;
    // Two bytes make one character, low byte first, and an odd last byte is dropped: of 4 bytes, 1
    // and 2 form a character and 3 is left out.
    for (std::size_t i = 1; i + 1 < size; i += 2)
        text += static_cast<wchar_t>(data[i] | data[i + 1] << 8);
    std::vector<std::wstring> pieces;
    SplitString(text, separator, pieces);
    std::wstring joined;
    // No separator goes before the first piece.
    for (std::size_t i = 0; i < pieces.size(); ++i)
        joined += (i == 0 ? L"" : std::wstring(1, separator)) + pieces[i];
    if (joined != text)
        std::abort();
    return 0;
}
