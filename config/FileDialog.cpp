#include "FileDialog.h"

#include <commdlg.h>

#include <mutex>

namespace config {
namespace {

std::mutex g_lock;
FileDialogHandler g_handler;

constexpr DWORD kPathCharacters = 260;

FileDialogResult ShowCommonDialog(const FileDialogRequest& request)
{
    std::wstring filter = request.filter;
    for (wchar_t& character : filter) {
        if (character == L'|')
            character = L'\0';
    }
    wchar_t path[kPathCharacters] = {};
    request.initialPath.copy(path, kPathCharacters - 1);

    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = request.owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = path;
    dialog.nMaxFile = kPathCharacters;
    dialog.lpstrTitle = request.title.empty() ? nullptr : request.title.c_str();
    dialog.lpstrDefExt = request.defaultExtension.empty() ? nullptr : request.defaultExtension.c_str();
    dialog.Flags = OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    if (request.overwritePrompt)
        dialog.Flags |= OFN_OVERWRITEPROMPT;

    const BOOL chosen = request.save ? ::GetSaveFileNameW(&dialog) : ::GetOpenFileNameW(&dialog);
    FileDialogResult result;
    if (chosen) {
        result.outcome = FileDialogResult::Outcome::Chosen;
        result.path = path;
    } else {
        result.outcome = ::CommDlgExtendedError() == 0 ? FileDialogResult::Outcome::Cancelled
                                                       : FileDialogResult::Outcome::Failed;
    }
    return result;
}

}  // namespace

FileDialogResult ShowFileDialog(const FileDialogRequest& request)
{
    FileDialogHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        handler = g_handler;
    }
    return handler ? handler(request) : ShowCommonDialog(request);
}

void SetFileDialogHandler(FileDialogHandler handler)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_handler = std::move(handler);
}

}  // namespace config
