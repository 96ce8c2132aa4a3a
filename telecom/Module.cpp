/*
 * Keeps the module's handle and an atomic lock count, and reads the path and version of the
 * module's file. SetInstance has to run before FilePath, and so before FileVersion: for a null
 * handle Windows gives the path of the process's executable.
 */
#include "Module.h"

#include <atomic>
#include <vector>

namespace module {
namespace {

HINSTANCE g_instance = nullptr;
std::atomic<long> g_locks{0};

}  // namespace

void SetInstance(HINSTANCE instance)
{
    g_instance = instance;
}

std::wstring FilePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(g_instance, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::wstring();
        // A length equal to the buffer's size means that the path was cut off, so the buffer is
        // doubled and the call repeated.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring FileVersion()
{
    const std::wstring path = FilePath();
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return std::wstring();
    std::vector<BYTE> data(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, data.data()) ||
        !::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &infoSize) || !info)
        return std::wstring();
    // Each DWORD packs two numbers: 0x00010002 gives "1.2".
    return std::to_wstring(HIWORD(info->dwFileVersionMS)) + L'.' + std::to_wstring(LOWORD(info->dwFileVersionMS)) +
           L'.' + std::to_wstring(HIWORD(info->dwFileVersionLS)) + L'.' + std::to_wstring(LOWORD(info->dwFileVersionLS));
}

void Lock()
{
    ++g_locks;
}

void Unlock()
{
    --g_locks;
}

bool CanUnload()
{
    return g_locks == 0;
}

}  // namespace module
