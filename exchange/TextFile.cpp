#include "TextFile.h"

#include "util/CodePage.h"

TextFile OpenTextFile(const std::wstring& path, const wchar_t* mode)
{
    return TextFile(_wfopen(path.c_str(), (std::wstring(mode) + L"t").c_str()));
}

bool WriteWindows1251Line(std::FILE* file, const std::wstring& line)
{
    const std::string bytes = util::ToCodePage(line, 1251);
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fputc('\n', file) != EOF;
}

bool CloseTextFile(TextFile& file)
{
    const bool written = std::ferror(file.get()) == 0 && std::fflush(file.get()) == 0;
    return std::fclose(file.release()) == 0 && written;
}
