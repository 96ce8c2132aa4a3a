/*
 * Opens the guide in two steps, each with its own error box: the file must exist, then the opener
 * must accept it. The opener is one replaceable function for the whole program, with ShellExecuteW
 * as the fallback while none is set.
 */
#include "OperatorGuide.h"

#include "framework/MessageBox.h"

#include <windows.h>

#include <shellapi.h>

namespace {

ShellOpener& Opener()
{
    // Starts out empty, which ShellOpen takes as "use the real shell".
    static ShellOpener opener;
    return opener;
}

bool ShellOpen(const std::wstring& path)
{
    if (Opener())
        return Opener()(path);
    // Values above 32 mean the shell started the program registered for the file.
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

}  // namespace

void OpenOperatorGuide(const std::wstring& programFolder)
{
    // The two are joined as they stand, so programFolder must end with a backslash.
    const std::wstring path = programFolder + kOperatorGuideFile;
    if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        framework::ShowMessageBox(nullptr, L"Руководство оператора не найдено:\n" + path, L"Ошибка!",
                                  MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!ShellOpen(path))
        framework::ShowMessageBox(nullptr, L"Не удалось открыть руководство оператора:\n" + path, L"Ошибка!",
                                  MB_OK | MB_ICONEXCLAMATION);
}

void SetShellOpener(ShellOpener opener)
{
    Opener() = std::move(opener);
}
