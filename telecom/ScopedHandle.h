/*
 * Closes the handle when the owner goes out of scope; copying is barred because two owners would
 * close the same handle twice.
 */
#pragma once
#include <windows.h>

// Owns one kernel handle; both null and INVALID_HANDLE_VALUE mean none.
class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE handle) : m_handle(handle) {}
    ~ScopedHandle()
    {
        if (Valid())
            ::CloseHandle(m_handle);
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    HANDLE Get() const { return m_handle; }
    bool Valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Release()
    {
        const HANDLE handle = m_handle;
        // From here on the caller has to close the handle; the destructor finds none.
        m_handle = nullptr;
        return handle;
    }

private:
    HANDLE m_handle = nullptr;
};
