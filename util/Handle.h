#pragma once
#include <windows.h>

namespace util {

// Owns one handle and frees it with the traits' Close; Invalid() means "none".
template <class Traits>
class CUniqueHandle {
public:
    CUniqueHandle() = default;
    explicit CUniqueHandle(HANDLE handle) : m_handle(handle) {}
    CUniqueHandle(const CUniqueHandle&) = delete;
    CUniqueHandle& operator=(const CUniqueHandle&) = delete;
    CUniqueHandle(CUniqueHandle&& other) noexcept : m_handle(other.Release()) {}
    CUniqueHandle& operator=(CUniqueHandle&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }
    ~CUniqueHandle() { Reset(); }

    HANDLE Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != Traits::Invalid(); }

    void Reset(HANDLE handle = Traits::Invalid())
    {
        if (m_handle != Traits::Invalid())
            Traits::Close(m_handle);
        m_handle = handle;
    }

    HANDLE Release()
    {
        HANDLE handle = m_handle;
        m_handle = Traits::Invalid();
        return handle;
    }

private:
    HANDLE m_handle = Traits::Invalid();
};

struct KernelHandleTraits {
    static HANDLE Invalid() { return nullptr; }
    static void Close(HANDLE handle) { ::CloseHandle(handle); }
};

struct FileHandleTraits {
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE handle) { ::CloseHandle(handle); }
};

struct ChangeNotificationTraits {
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE handle) { ::FindCloseChangeNotification(handle); }
};

// Threads, events and other handles closed with CloseHandle.
using CHandle = CUniqueHandle<KernelHandleTraits>;
// A file opened with CreateFile.
using CFileHandle = CUniqueHandle<FileHandleTraits>;
// A folder change notification.
using CChangeNotification = CUniqueHandle<ChangeNotificationTraits>;

}  // namespace util
