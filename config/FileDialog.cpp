/*
 * Shows an open or save dialog for a request and returns the path, or whether it was cancelled or
 * failed. An installed handler takes the request in place of the Windows common dialogs. It is
 * shared state, read and replaced under one lock.
 */
#include "FileDialog.h"

#include <commdlg.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace config {
namespace {

std::mutex g_lock;
FileDialogHandler g_handler;

FileDialogResult ShowCommonDialog(const FileDialogRequest& request)
{
    std::wstring filter = request.filter;
    for (wchar_t& character : filter) {
        if (character == L'|')
            character = L'\0';
    }
    // The buffer starts as zeros and at most size - 1 characters are copied, so the path stays
    // terminated; a longer initial path is cut.
    std::vector<wchar_t> path(std::max<size_t>(request.pathCharacters, 2), L'\0');
    request.initialPath.copy(path.data(), path.size() - 1);

    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = request.owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrTitle = request.title.empty() ? nullptr : request.title.c_str();
    dialog.lpstrDefExt = request.defaultExtension.empty() ? nullptr : request.defaultExtension.c_str();
    dialog.Flags = OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    if (request.overwritePrompt)
        dialog.Flags |= OFN_OVERWRITEPROMPT;
    if (request.fileMustExist)
        dialog.Flags |= OFN_FILEMUSTEXIST;

    const BOOL chosen = request.save ? ::GetSaveFileNameW(&dialog) : ::GetOpenFileNameW(&dialog);
    FileDialogResult result;
    if (chosen) {
        result.outcome = FileDialogResult::Outcome::Chosen;
        result.path = path.data();
    } else {
        // A zero extended error means the user dismissed the dialog; a path too long for the
        // buffer, for example, counts as Failed.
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
        // The handler runs from a copy after the lock is released, so it may call
        // SetFileDialogHandler itself without deadlock.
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
