#include "ResultCodeText.h"

#include <iterator>

namespace {

const ResultCodeEntry kCodeTexts[] = {
#define RESULT_CODE(code, text) {code, text},
#include "ResultCodes.inc"
#undef RESULT_CODE
};

}  // namespace

const wchar_t kUnknownResultCodeText[] = L"Неизвестный код ошибки";

std::vector<ResultCodeEntry> ResultCodeTable()
{
    return {std::begin(kCodeTexts), std::end(kCodeTexts)};
}

const wchar_t* ResultCodeText(int code)
{
    for (const ResultCodeEntry& entry : kCodeTexts)
        if (entry.code == code)
            return entry.text;
    return kUnknownResultCodeText;
}

std::wstring OnOneLine(const std::wstring& text)
{
    std::wstring line;
    for (const wchar_t c : text) {
        const bool lineBreak = c == L'\r' || c == L'\n';
        if (!lineBreak)
            line += c;
        else if (!line.empty() && line.back() != L' ')
            line += L' ';
    }
    return line;
}
