#include "Notepad.h"

#include <windows.h>

#include <shellapi.h>

namespace config {
namespace {

NotepadLauncher& Launcher()
{
    static NotepadLauncher launcher;
    return launcher;
}

}  // namespace

void OpenInNotepad(const std::wstring& path)
{
    if (Launcher()) {
        Launcher()(path);
        return;
    }
    // Quoted, so that a path with spaces stays one argument.
    const std::wstring parameter = L"\"" + path + L"\"";
    ::ShellExecuteW(nullptr, L"open", L"notepad", parameter.c_str(), nullptr, SW_SHOWNORMAL);
}

void SetNotepadLauncher(NotepadLauncher launcher)
{
    Launcher() = std::move(launcher);
}

}  // namespace config
