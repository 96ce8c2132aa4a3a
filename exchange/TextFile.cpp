#include "TextFile.h"

#include "util/CodePage.h"

TextFile OpenTextFile(const std::wstring& path, const wchar_t* mode)
{
    return TextFile(_wfopen(path.c_str(), (std::wstring(mode) + L"t").c_str()));
}

void WriteWindows1251Line(std::FILE* file, const std::wstring& line)
{
    const std::string bytes = util::ToCodePage(line, 1251);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fputc('\n', file);
}
