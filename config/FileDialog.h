#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace config {

// What a common open or save dialog is asked to show.
struct FileDialogRequest {
    bool save = false;
    HWND owner = nullptr;
    std::wstring title;
    std::wstring filter;            // "Description|pattern|...||"
    std::wstring defaultExtension;  // appended to a name typed without one
    std::wstring initialPath;
    bool overwritePrompt = false;
    bool fileMustExist = false;
    size_t pathCharacters = 260;    // size of the file-name buffer
};

struct FileDialogResult {
    enum class Outcome { Chosen, Cancelled, Failed };
    Outcome outcome = Outcome::Cancelled;
    std::wstring path;
};

// Every file dialog of the project commands goes through here, so that tests can choose.
FileDialogResult ShowFileDialog(const FileDialogRequest& request);

using FileDialogHandler = std::function<FileDialogResult(const FileDialogRequest& request)>;

// Replaces the common dialogs; an empty handler restores them.
void SetFileDialogHandler(FileDialogHandler handler);

}  // namespace config
