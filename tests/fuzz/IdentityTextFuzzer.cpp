// The identification as the windows show it and id_term.txt holds it, from the two
// replies of the terminal: always the same eight lines, whatever the terminal sends.
#include "exchange/SplitString.h"
#include "exchange/TerminalIdentity.h"
#include "tests/fuzz/FuzzText.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

std::wstring Field(const std::vector<std::wstring>& fields, size_t index)
{
    return index < fields.size() ? fields[index] : std::wstring();
}

}  // namespace

// The input is the "--s" reply, U+FFFF, the "--h" reply, U+FFFF, the component version.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::wstring> parts;
    SplitString(WideText(data, size), L'\xFFFF', parts);
    parts.resize(3);
    std::vector<std::wstring> program;
    std::vector<std::wstring> hardware;
    SplitString(parts[0], L';', program);
    SplitString(parts[1], L';', hardware);
    const TerminalIdentityTexts texts = {Field(program, 0), Field(program, 1), Field(hardware, 1),
                                         Field(hardware, 2), parts[2], L"3"};

    for (const DeviceIdLabel label : {DeviceIdLabel::DeviceId, DeviceIdLabel::SerialNumber}) {
        const std::wstring shown = FormatTerminalIdentity(texts, label);
        std::vector<std::wstring> lines;
        SplitString(shown, L'\n', lines);
        Check(lines.size() == 8);
        const std::wstring labels[] = {L"Программа: ", L"Версия программы: ", L"", L"Терминал: ",
                                       label == DeviceIdLabel::DeviceId ? L"DeviceID: " : L"Серийный номер: ",
                                       L"", L"Версия telecom.dll: ", L"Версия протокола telecom: "};
        for (size_t i = 0; i < lines.size(); ++i) {
            Check(lines[i].rfind(labels[i], 0) == 0);
            Check(labels[i].empty() ? lines[i].empty() : true);
            for (const wchar_t c : lines[i])
                Check(c >= 0x20 && !(c >= 0x7F && c <= 0x9F));
        }
        Check(lines[4].size() == labels[4].size() + texts.deviceId.size());
    }
    return 0;
}
