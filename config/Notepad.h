#pragma once
#include <functional>
#include <string>

namespace config {

// Asks the shell to open a text file in Notepad; nothing waits for it.
void OpenInNotepad(const std::wstring& path);

// Replaces the shell request (tests record it instead); an empty one restores it.
using NotepadLauncher = std::function<void(const std::wstring& path)>;
void SetNotepadLauncher(NotepadLauncher launcher);

}  // namespace config
