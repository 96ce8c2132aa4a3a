#include "ProjectFiles.h"

#include <windows.h>

SplitPathParts SplitPath(const std::wstring& path)
{
    SplitPathParts parts;
    std::wstring rest = path;
    if (rest.size() >= 2 && rest[1] == L':') {
        parts.drive = rest.substr(0, 2);
        rest.erase(0, 2);
    }
    const size_t lastSeparator = rest.find_last_of(L"\\/");
    if (lastSeparator != std::wstring::npos) {
        parts.folder = rest.substr(0, lastSeparator + 1);
        rest.erase(0, lastSeparator + 1);
    }
    const size_t lastDot = rest.find_last_of(L'.');
    if (lastDot != std::wstring::npos) {
        parts.extension = rest.substr(lastDot);
        rest.erase(lastDot);
    }
    parts.name = rest;
    return parts;
}

ProjectFiles::ProjectFiles(const std::wstring& project) : projectPath(project)
{
    const SplitPathParts parts = SplitPath(project);
    dataFolder = parts.drive + parts.folder + L"files\\";
    const std::wstring stem = dataFolder + parts.name;
    for (const DirectoryKindInfo& directory : Directories())
        this->*directory.path = directory.fileSuffix ? stem + directory.fileSuffix : dataFolder + directory.fileName;
}

const std::wstring& ProjectFiles::PathOf(DirectoryKind kind) const
{
    return this->*GetDirectoryKindInfo(kind)->path;
}

std::wstring& ProjectFiles::PathOf(DirectoryKind kind)
{
    return this->*GetDirectoryKindInfo(kind)->path;
}

bool ProjectFiles::LoaderRowPath(int directory, std::wstring& path) const
{
    const DirectoryKindInfo* info = GetDirectoryKindInfo(static_cast<DirectoryKind>(directory));
    if (!info || !info->HasLoaderRow()) {
        path.clear();
        return false;
    }
    path = this->*info->path;
    return true;
}

void ProjectFiles::CreateDataFolder() const
{
    const SplitPathParts parts = SplitPath(projectPath);
    ::CreateDirectoryW((parts.drive + parts.folder + L"\\Files").c_str(), nullptr);
}
